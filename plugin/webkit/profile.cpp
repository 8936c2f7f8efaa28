#include "plugin/webkit/profile.h"

#include <glib/gstdio.h>

#include "plugin/glib/handles.h"
#include "plugin/webkit/browser_ui/notification_permissions.h"
#include "plugin/webkit/browser_ui/spelling.h"

namespace quill::plugin::webkit {
namespace {

WebKitWebContext* createContext() {
  glib::GCharPtr dataDir(g_build_filename(g_get_user_data_dir(), "quill", nullptr));
  glib::GCharPtr cacheDir(g_build_filename(g_get_user_cache_dir(), "quill", nullptr));
  g_mkdir_with_parents(dataDir.get(), 0700);
  glib::GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dataDir.get(), "base-cache-directory", cacheDir.get(), nullptr));
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  glib::GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  browser_ui::enableSpellChecking(context.get());
  glib::GCharPtr permissionsFile(
      g_build_filename(dataDir.get(), "notification-permissions", nullptr));
  browser_ui::rememberNotificationPermissions(context.get(), permissionsFile.get());
  glib::GCharPtr cookieFile(g_build_filename(dataDir.get(), "cookies.sqlite", nullptr));
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                               cookieFile.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return context.release();
}

}  // namespace

WebKitWebContext* profileContext() {
  static WebKitWebContext* const context = createContext();
  return context;
}

}  // namespace quill::plugin::webkit
