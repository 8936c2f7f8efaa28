#pragma once

#include <functional>
#include <string>

namespace quill::webview {

// The page-event callbacks. Both must be set: the controller calls them without checking.
struct WebviewEventsListener {
  std::function<void(const std::string& title)> onTitleChanged;
  std::function<void(const std::string& url)> onUrlChanged;
};

}  // namespace quill::webview
