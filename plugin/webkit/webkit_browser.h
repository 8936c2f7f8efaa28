#pragma once

#include <memory>

#include "platform/registrar/plugin_registrar.h"
#include "plugin/browser.h"

namespace quill::plugin {

// The browser page on WebKitGTK: one WebKitWebView in a GtkOffscreenWindow, its frames registered
// with the registrar's texture registry, its key input taken from the registrar's window.
std::unique_ptr<Browser> createWebKitBrowser(const PluginRegistrar& registrar, PageEvents events);

}  // namespace quill::plugin
