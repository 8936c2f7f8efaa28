/*
 * Loads a plug-in from a shared library and keeps its channel answered meanwhile. The constructor
 * installs a handler that queues calls, `startOpening` may run the dlopen on a second thread, and
 * `load` joins that thread, lets the module register and replays the queue. On failure `fail`
 * answers the queue and leaves an error handler behind. The two threads share only `opening_`,
 * which is not read here until the join.
 */
#include "platform/registrar/plugin_module.h"

#include <dlfcn.h>
#include <glib.h>

#include <utility>

#include "platform/channel/codec.h"
#include "platform/channel/errors.h"
#include "platform/glib/handles.h"
#include "platform/glib/program_folder.h"
#include "platform/log/log.h"
#include "platform/log/startup_trace.h"

namespace quill {

using channel::Bytes;
using channel::Messenger;
using channel::Side;

PluginModule::PluginModule(std::string path, std::string channel, PluginRegistrar registrar)
    : channel_(std::move(channel)), opening_{std::move(path), nullptr, {}}, registrar_(registrar) {
  // The handler owns a share of the queue and does not capture `this`, so it stays valid in the
  // messenger whatever happens to this object.
  registrar_.messenger.setHandler(Side::Plugin, channel_,
                                  [held = held_](const Bytes& message, Messenger::Reply reply) {
                                    held->push_back({message, std::move(reply)});
                                  });
}

gpointer PluginModule::Opening::open(gpointer data) {
  auto* opening = static_cast<Opening*>(data);
  // Never closed: a plug-in lives until the process ends.
  opening->module = dlopen(opening->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  // dlerror's text belongs to the calling thread, so it is copied here and not in `load`.
  if (!opening->module) opening->error = dlerror();
  log::markStartup("plug-in module opened");
  return nullptr;
}

// Call at most once, before `load`. The thread writes through a pointer to a member, so the object
// must stay in place until the join.
void PluginModule::startOpening() {
  opener_ = g_thread_new("plug-in opener", Opening::open, &opening_);
}

PluginModule::~PluginModule() {
  // Waits for an open still under way, which would otherwise write into a destroyed `opening_`.
  if (opener_) g_thread_join(opener_);
}

void PluginModule::load() {
  log::markStartup("registering the plug-in module");
  // The exchange clears the handle, so the destructor does not join the same thread again.
  if (opener_)
    g_thread_join(std::exchange(opener_, nullptr));
  else
    Opening::open(&opening_);
  void* module = opening_.module;
  if (!module) return fail(opening_.error);
  auto* entry = reinterpret_cast<void (*)(PluginRegistrar*)>(dlsym(module, kPluginModuleEntry));
  if (!entry) return fail(std::string("it has no ") + kPluginModuleEntry);
  // The module's own handler replaces the one that held the calls; without one, nothing would
  // ever answer them.
  registrar_.messenger.setHandler(Side::Plugin, channel_, {});
  entry(&registrar_);
  // The handler was cleared before the entry ran, so one found now was set by the module. The
  // queue is still untouched, which lets `fail` answer the held calls.
  if (!registrar_.messenger.hasHandler(Side::Plugin, channel_))
    return fail("it registered no handler for " + channel_);
  auto held = std::move(*held_);
  // A moved-from deque has no specified content; this makes it surely empty.
  held_->clear();
  log::markStartup("plug-in module registered");
  for (auto& call : held) {
    if (!registrar_.messenger.deliverNow(Side::Plugin, channel_, call.message, call.reply))
      call.reply(channel::encodeErrorReply(channel::PlatformException(
          "no-plugin", "The plug-in module " + opening_.path + " did not answer " + channel_)));
  }
}

void PluginModule::fail(const std::string& why) {
  const std::string what = "Cannot load the plug-in module " + opening_.path + ": " + why;
  log::message(what);
  // Encoded once, then used for the held calls and copied into the handler for later ones.
  const Bytes error = channel::encodeErrorReply(channel::PlatformException("no-plugin", what));
  for (auto& call : *held_) call.reply(error);
  held_->clear();
  registrar_.messenger.setHandler(
      Side::Plugin, channel_,
      [error](const Bytes&, const Messenger::Reply& reply) { reply(error); });
}

std::string pluginModulePath(const std::string& fileName) {
  return glib::besideProgram("lib/quill/" + fileName);
}

}  // namespace quill
