#pragma once

#include <webkit2/webkit2.h>

#include <string>

namespace quill::plugin::webkit {

// A script that runs at the start of every document, in every frame, while this lives: in the
// page's own world, or in the script world `world`, apart from the page's scripts.
class UserScript {
 public:
  UserScript() = default;
  UserScript(WebKitUserContentManager* content, const std::string& source,
             const char* world = nullptr);
  UserScript(UserScript&& other) noexcept;
  UserScript& operator=(UserScript&& other) noexcept;
  UserScript(const UserScript&) = delete;
  UserScript& operator=(const UserScript&) = delete;
  ~UserScript();

 private:
  void remove();

  WebKitUserContentManager* content_ = nullptr;  // outlives the script
  WebKitUserScript* script_ = nullptr;
};

}  // namespace quill::plugin::webkit
