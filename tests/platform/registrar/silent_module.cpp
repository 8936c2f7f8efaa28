// A plug-in module for the loader's tests: its entry runs but registers nothing.
#include "platform/registrar/plugin_module.h"

extern "C" __attribute__((visibility("default"))) void quill_register_plugin(
    quill::PluginRegistrar*) {}
