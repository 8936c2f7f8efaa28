#include "plugin/webkit/user_script.h"

#include <utility>

namespace quill::plugin::webkit {

UserScript::UserScript(WebKitUserContentManager* content, const std::string& source,
                       const char* world)
    : content_(content),
      // The page's own world has no name.
      script_(world ? webkit_user_script_new_for_world(
                          source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world, nullptr, nullptr)
                    : webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr,
                                             nullptr)) {
  webkit_user_content_manager_add_script(content_, script_);
}

UserScript::UserScript(UserScript&& other) noexcept
    : content_(std::exchange(other.content_, nullptr)),
      script_(std::exchange(other.script_, nullptr)) {}

UserScript& UserScript::operator=(UserScript&& other) noexcept {
  if (this != &other) {
    remove();
    content_ = std::exchange(other.content_, nullptr);
    script_ = std::exchange(other.script_, nullptr);
  }
  return *this;
}

UserScript::~UserScript() { remove(); }

void UserScript::remove() {
  if (!script_) return;
  webkit_user_content_manager_remove_script(content_, script_);
  webkit_user_script_unref(std::exchange(script_, nullptr));
}

}  // namespace quill::plugin::webkit
