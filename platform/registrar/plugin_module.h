#pragma once

#include <glib.h>

#include <deque>
#include <memory>
#include <string>

#include "platform/registrar/plugin_registrar.h"

namespace quill {

// The function a plug-in module exports, as extern "C" void (PluginRegistrar*).
inline constexpr const char* kPluginModuleEntry = "quill_register_plugin";

// A plug-in built as a module of its own, so that the program's start does not wait for the
// libraries the plug-in links. Calls on its channel are held from construction. `startOpening`
// opens the module on a thread of its own, which does nothing else (the dynamic linker's work).
// `load` waits for the module to be open (or opens it, when no thread was started), registers it on
// this thread and hands it the held calls in their order. A module that cannot be loaded is
// reported, and every call on its channel, held or later, gets an error reply saying why.
class PluginModule {
 public:
  PluginModule(std::string path, std::string channel, PluginRegistrar registrar);
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;
  ~PluginModule();
  // The dynamic linker serialises every open: the toolkit's own modules would wait for this one,
  // so it is started once they are in.
  void startOpening();
  void load();

 private:
  struct HeldCall {
    channel::Bytes message;
    channel::Messenger::Reply reply;
  };

  void fail(const std::string& why);

  struct Opening {
    std::string path;
    void* module = nullptr;
    std::string error;  // dlerror()'s text, which is the opening thread's own
    static gpointer open(gpointer opening);
  };

  std::string channel_;
  Opening opening_;  // its path is the module's
  GThread* opener_ = nullptr;
  PluginRegistrar registrar_;
  std::shared_ptr<std::deque<HeldCall>> held_ = std::make_shared<std::deque<HeldCall>>();
};

// Where the program's plug-in modules are: lib/quill beside the folder of the running program.
std::string pluginModulePath(const std::string& fileName);

}  // namespace quill
