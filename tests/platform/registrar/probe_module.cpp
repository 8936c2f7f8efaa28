// A plug-in module for the loader's tests: answers "probe" with where the module finds the
// process's messenger, texture registry and timer clock, as "messenger registry clock" addresses.
#include <cstdio>

#include "platform/async/loop.h"
#include "platform/registrar/plugin_module.h"

extern "C" __attribute__((visibility("default"))) void quill_register_plugin(
    quill::PluginRegistrar* registrar) {
  registrar->messenger.setHandler(
      quill::channel::Side::Plugin, "probe",
      [](const quill::channel::Bytes&, const quill::channel::Messenger::Reply& reply) {
        char text[80];
        const int n = std::snprintf(text, sizeof text, "%p %p %p",
                                    static_cast<void*>(&quill::channel::Messenger::instance()),
                                    static_cast<void*>(&quill::texture::TextureRegistry::instance()),
                                    static_cast<void*>(&quill::async::TimerClock::current()));
        reply(quill::channel::Bytes(text, text + n));
      });
}
