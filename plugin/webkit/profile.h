#pragma once

#include <webkit2/webkit2.h>

#include "plugin/webkit/gobject_ptr.h"

namespace quill::plugin::webkit {

// The engine context of the program's one persistent profile: website data under the user's data
// folder in "quill/", its cache under the user's cache folder, cookies kept in a database there,
// and certificate errors never overridden.
GObjectPtr<WebKitWebContext> createProfileContext();

}  // namespace quill::plugin::webkit
