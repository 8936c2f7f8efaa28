// Downloads: saved into the download folder under a free, safe name, reported in the log.
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/glib/handles.h"
#include "plugin/webkit/browser_ui/download_names.h"
#include "plugin/webkit/browser_ui/handlers.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Paths chosen for downloads still running: WebKit creates the file only once data flows, so two
// downloads of one name must not both pick it.
std::set<std::string>& reservedPaths() {
  static std::set<std::string> paths;
  return paths;
}

struct DownloadInFlight {
  std::string uri;
  std::string path;    // set once the destination is decided
  std::string reason;  // why we stopped it ourselves
  bool failed = false;

  ~DownloadInFlight() { reservedPaths().erase(path); }
};

gboolean onDecideDestination(WebKitDownload* download, const char* suggested, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  std::string folder = downloadFolder();
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    state->reason = "cannot create the folder " + folder + ": " + std::strerror(errno);
    webkit_download_cancel(download);
    return TRUE;
  }
  state->path = freePath(
      folder, safeFileName(suggested != nullptr ? suggested : ""),
      [](const std::string& path) { return reservedPaths().count(path) > 0 || pathTaken(path); });
  reservedPaths().insert(state->path);
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, state->path.c_str());
  log::message("Download started: " + text::escapeControlCharacters(state->path) + " from " +
               text::escapeControlCharacters(state->uri));
  return TRUE;
}

void onFailed(WebKitDownload*, GError* error, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  state->failed = true;
  const std::string& what = state->path.empty() ? state->uri : state->path;
  const std::string why = !state->reason.empty() ? state->reason : error->message;
  log::message("Download failed: " + text::escapeControlCharacters(what) + ": " +
               text::escapeControlCharacters(why));
}

// Also emitted after a failure.
void onFinished(WebKitDownload*, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  if (!state->failed)
    log::message("Download finished: " + text::escapeControlCharacters(state->path));
  reservedPaths().erase(state->path);
}

void onDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer viewData) {
  if (webkit_download_get_web_view(download) != viewData) return;
  auto* state = glib::keepWith(download, std::make_unique<DownloadInFlight>());
  state->uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), state);
  g_signal_connect(download, "failed", G_CALLBACK(onFailed), state);
  g_signal_connect(download, "finished", G_CALLBACK(onFinished), state);
}

// A page the view cannot show is saved instead; left alone, the engine drops it. (Attachments the
// engine turns into downloads itself.)
gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* response = WEBKIT_RESPONSE_POLICY_DECISION(decision);
  if (!webkit_response_policy_decision_is_main_frame_main_resource(response)) return FALSE;
  if (webkit_response_policy_decision_is_mime_type_supported(response)) return FALSE;
  webkit_policy_decision_download(decision);
  return TRUE;
}

}  // namespace

void installDownloads(WebKitWebView* view) {
  g_signal_connect_object(webkit_web_view_get_context(view), "download-started",
                          G_CALLBACK(onDownloadStarted), view, GConnectFlags(0));
  g_signal_connect(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr);
}

}  // namespace quill::plugin::webkit::browser_ui
