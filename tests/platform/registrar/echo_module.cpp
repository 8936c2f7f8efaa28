// A plug-in module for the loader's tests: answers every call on "echo" with the call's own bytes.
#include "platform/registrar/plugin_module.h"

extern "C" __attribute__((visibility("default"))) void quill_register_plugin(
    quill::PluginRegistrar* registrar) {
  registrar->messenger.setHandler(
      quill::channel::Side::Plugin, "echo",
      [](const quill::channel::Bytes& message, const quill::channel::Messenger::Reply& reply) {
        reply(message);
      });
}
