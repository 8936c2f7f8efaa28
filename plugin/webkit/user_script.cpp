/*
 * Ties a script's registration with the content manager to the life of a UserScript: the
 * constructor adds it, and the deleter of script_ takes it out again.
 */
#include "plugin/webkit/user_script.h"

namespace quill::plugin::webkit {
namespace {

// The two null lists at the end set no allowed or blocked addresses, so the script is not limited
// by address.
WebKitUserScript* newScript(const std::string& source, const char* world) {
  // The page's own world has no name.
  if (world == nullptr)
    return webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  return webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world,
                                          nullptr, nullptr);
}

}  // namespace

UserScript::UserScript(WebKitUserContentManager* content, const std::string& source,
                       const char* world)
    : script_(newScript(source, world), Removal{content}) {
  webkit_user_content_manager_add_script(content, script_.get());
}

void UserScript::Removal::operator()(WebKitUserScript* script) const {
  // Removal comes first, while our reference still keeps the script valid.
  webkit_user_content_manager_remove_script(content, script);
  UserScriptUnref()(script);
}

}  // namespace quill::plugin::webkit
