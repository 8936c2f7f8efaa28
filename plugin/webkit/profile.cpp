/*
 * Builds the program's one web context and its store of zoom levels, each on the first call and
 * shared by later callers. createContext readies the data folder, makes a data manager on it and a
 * context on that, then attaches the permission files and the cookie database, which lie in the
 * same folder.
 */
#include "plugin/webkit/profile.h"

#include "platform/glib/handles.h"
#include "platform/log/startup_trace.h"
#include "plugin/webkit/browser_ui/media_permissions.h"
#include "plugin/webkit/browser_ui/notification_permissions.h"
#include "plugin/webkit/profile_folder.h"

namespace quill::plugin::webkit {
namespace {

constexpr char kCookieFile[] = "cookies.sqlite";

std::string dataFolder() {
  return glib::takeString(g_build_filename(g_get_user_data_dir(), "quill", nullptr));
}

WebKitWebContext* createContext() {
  const std::string dataFolderName = dataFolder();
  const char* const dataDir = dataFolderName.c_str();
  glib::GCharPtr cacheDir(g_build_filename(g_get_user_cache_dir(), "quill", nullptr));
  // Has to run before the engine opens the cookie database: a damaged file is renamed here, which
  // leaves its name free for a new one.
  prepareProfileFolder(dataDir, {kCookieFile});
  glib::GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", dataDir, "base-cache-directory", cacheDir.get(), nullptr));
  webkit_website_data_manager_set_tls_errors_policy(data.get(), WEBKIT_TLS_ERRORS_POLICY_FAIL);
  glib::GObjectPtr<WebKitWebContext> context(
      webkit_web_context_new_with_website_data_manager(data.get()));
  // The page's process sees the system's files and its own data only, nothing else of the home
  // folder: downloads and uploads go through the engine's other processes.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  // The spelling dictionaries load once a field is about to be typed into (SpellingOnDemand).
  glib::GCharPtr permissionsFile(g_build_filename(dataDir, "notification-permissions", nullptr));
  browser_ui::rememberNotificationPermissions(context.get(), permissionsFile.get());
  glib::GCharPtr mediaFile(g_build_filename(dataDir, "media-permissions", nullptr));
  browser_ui::rememberMediaPermissions(context.get(), mediaFile.get());
  glib::GCharPtr cookieFile(g_build_filename(dataDir, kCookieFile, nullptr));
  // Without this call the engine keeps cookies in memory only, even with a data directory set. The
  // file must be the one named to prepareProfileFolder above, or the check covers another.
  webkit_cookie_manager_set_persistent_storage(webkit_web_context_get_cookie_manager(context.get()),
                                               cookieFile.get(),
                                               WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  log::markStartup("engine context made");
  // The reference goes to the static in profileContext, which never drops it. The data manager
  // lives on through the context's own reference.
  return context.release();
}

}  // namespace

WebKitWebContext* profileContext() {
  static WebKitWebContext* const context = createContext();
  return context;
}

ZoomLevels& profileZoomLevels() {
  static ZoomLevels levels(dataFolder() + "/zoom-levels.json");
  return levels;
}

}  // namespace quill::plugin::webkit
