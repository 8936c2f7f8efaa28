#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "platform/glib/handles.h"
#include "plugin/webkit/page_script.h"

namespace quill::plugin::webkit {

// The engine reads an element's title only when the pointer moves, so a page that changes the title
// under a still pointer keeps its old tooltip. A script of our own, in a world the page cannot see,
// watches the titles over the hovered element and reports the one that now applies to it ("" for
// none).
class TitleWatch {
 public:
  using Changed = std::function<void(const std::string& title)>;
  TitleWatch(WebKitUserContentManager* content, Changed changed);
  TitleWatch(const TitleWatch&) = delete;
  TitleWatch& operator=(const TitleWatch&) = delete;

 private:
  Changed changed_;
  PageScript script_;
};

}  // namespace quill::plugin::webkit
