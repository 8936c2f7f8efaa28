// The entry of the plug-in built as a module: the program opens it and calls this once.
#include "platform/registrar/plugin_module.h"
#include "plugin/webview_plugin.h"

extern "C" __attribute__((visibility("default"))) void quill_register_plugin(
    quill::PluginRegistrar* registrar) {
  quill::plugin::registerWebViewPlugin(*registrar);
}
