#pragma once

#include <webkit2/webkit2.h>

#include <memory>
#include <string>

#include "plugin/webkit/engine_handles.h"

namespace quill::plugin::webkit {

// A script that runs at the start of every document, in every frame, while this lives: in the
// page's own world, or in the script world `world`, apart from the page's scripts.
class UserScript {
 public:
  UserScript() = default;
  UserScript(WebKitUserContentManager* content, const std::string& source,
             const char* world = nullptr);

 private:
  // Takes the script out of the content manager, which outlives it, as it goes.
  struct Removal {
    WebKitUserContentManager* content;
    void operator()(WebKitUserScript* script) const;
  };

  std::unique_ptr<WebKitUserScript, Removal> script_;
};

}  // namespace quill::plugin::webkit
