#pragma once

#include <webkit2/webkit2.h>

#include "plugin/webkit/zoom_levels.h"

namespace quill::plugin::webkit {

// The engine context of the program's one persistent profile: website data under the user's data
// folder in "quill/", its cache under the user's cache folder, cookies kept in a database there,
// the answers to sites that asked to show notifications in "notification-permissions" there, to
// those that asked to use the camera or the microphone in "media-permissions", and
// certificate errors never overridden. Made on first use and kept until the process ends: every
// browser shares it, and the engine's own objects still use it after a browser has gone (a cookie
// call in flight holds the cookie manager, which cannot outlive its context).
WebKitWebContext* profileContext();

// The zoom levels of the sites, kept in "zoom-levels.json" in the same folder; read on first use.
ZoomLevels& profileZoomLevels();

}  // namespace quill::plugin::webkit
