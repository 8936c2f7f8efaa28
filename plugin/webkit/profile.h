#pragma once

#include <webkit2/webkit2.h>

#include "plugin/glib/handles.h"

namespace quill::plugin::webkit {

// The engine context of the program's one persistent profile: website data under the user's data
// folder in "quill/", its cache under the user's cache folder, cookies kept in a database there,
// and certificate errors never overridden.
glib::GObjectPtr<WebKitWebContext> createProfileContext();

}  // namespace quill::plugin::webkit
