#pragma once

#include "platform/registrar/plugin_registrar.h"

namespace quill::plugin {

// Answers "quill_pane" on the plug-in side: "init" creates the off-screen browser view, and from
// then on the commands and input act on it and its page events go to the program. Lives until the
// process ends.
void registerWebViewPlugin(PluginRegistrar& registrar);

}  // namespace quill::plugin
