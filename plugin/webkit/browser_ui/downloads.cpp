// Downloads: saved into the download folder under a free, safe name, reported in the log and
// followed in the download strip.
#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "plugin/webkit/browser_ui/download_names.h"
#include "plugin/webkit/browser_ui/download_strip.h"
#include "plugin/webkit/browser_ui/parts.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// Paths chosen for downloads still running: WebKit creates the file only once data flows, so two
// downloads of one name must not both pick it.
std::set<std::string>& reservedPaths() {
  static std::set<std::string> paths;
  return paths;
}

// WebKit writes into "<destination>.wkdownload" until the download ends, replacing any file of
// that name and deleting it if the download fails: a name is free only when that one is too.
bool nameTaken(const std::string& path) {
  return reservedPaths().count(path) > 0 || pathTaken(path) || pathTaken(path + ".wkdownload");
}

struct DownloadInFlight {
  explicit DownloadInFlight(GtkWidget* row) : row(row) {}
  ~DownloadInFlight() { reservedPaths().erase(path); }

  // Its row in the strip while the user keeps it there.
  DownloadRow* shownRow() const {
    auto widget = row.get();
    return widget ? DownloadRow::of(widget.get()) : nullptr;
  }

  std::string uri;
  std::string path;    // set once the destination is decided
  std::string reason;  // why we stopped it ourselves
  bool failed = false;
  bool cancelledByUser = false;
  glib::WeakRef<GtkWidget> row;
};

// What the row calls the download until it has a file name: the last part of its address.
std::string nameFromUri(const std::string& uri) {
  glib::GCharPtr path(g_uri_unescape_string(uri.substr(0, uri.find_first_of("?#")).c_str(), ""));
  return safeFileName(path ? path.get() : uri);
}

gboolean onDecideDestination(WebKitDownload* download, const char* suggested, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  // Where the user chose to save it (Save Image As…) before it started.
  if (const char* chosen = webkit_download_get_destination(download)) {
    state->path = chosen;
    if (DownloadRow* row = state->shownRow())
      row->setName(glib::takeString(g_path_get_basename(state->path.c_str())));
    // The engine takes the destination only from this handler.
    webkit_download_set_destination(download, state->path.c_str());
    log::message("Download started: " + text::escapeControlCharacters(state->path) + " from " +
                 text::escapeControlCharacters(state->uri));
    return TRUE;
  }
  std::string folder = downloadFolder();
  const std::string name = safeFileName(suggested != nullptr ? suggested : "");
  if (DownloadRow* row = state->shownRow()) row->setName(name);
  if (g_mkdir_with_parents(folder.c_str(), 0755) != 0) {
    state->reason = "cannot create the folder " + folder + ": " + std::strerror(errno);
    webkit_download_cancel(download);
    return TRUE;
  }
  state->path = freePath(folder, name, nameTaken);
  reservedPaths().insert(state->path);
  if (DownloadRow* row = state->shownRow())
    row->setName(glib::takeString(g_path_get_basename(state->path.c_str())));
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, state->path.c_str());
  log::message("Download started: " + text::escapeControlCharacters(state->path) + " from " +
               text::escapeControlCharacters(state->uri));
  return TRUE;
}

void onReceivedData(WebKitDownload* download, guint64, gpointer stateData) {
  DownloadRow* row = static_cast<DownloadInFlight*>(stateData)->shownRow();
  if (row == nullptr) return;
  WebKitURIResponse* response = webkit_download_get_response(download);
  const guint64 total = response != nullptr ? webkit_uri_response_get_content_length(response) : 0;
  row->showProgress(webkit_download_get_received_data_length(download), total);
}

// The engine removes what it wrote of a download that failed or was cancelled.
void onFailed(WebKitDownload*, GError* error, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  state->failed = true;
  const std::string& what = state->path.empty() ? state->uri : state->path;
  const std::string why = !state->reason.empty() ? state->reason : error->message;
  log::message("Download failed: " + text::escapeControlCharacters(what) + ": " +
               text::escapeControlCharacters(why));
  DownloadRow* row = state->shownRow();
  if (row == nullptr) return;
  if (state->cancelledByUser && state->reason.empty() &&
      g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER))
    row->showCancelled();
  else
    row->showFailed(text::escapeControlCharacters(why));
}

// Also emitted after a failure.
void onFinished(WebKitDownload* download, gpointer stateData) {
  auto* state = static_cast<DownloadInFlight*>(stateData);
  if (!state->failed) {
    log::message("Download finished: " + text::escapeControlCharacters(state->path));
    if (DownloadRow* row = state->shownRow())
      row->showDone(state->path, webkit_download_get_received_data_length(download));
  }
  reservedPaths().erase(state->path);
}

void follow(WebKitDownload* download, DownloadStrip* strip) {
  const std::string uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  // The row keeps the download for its Cancel button; the download keeps its row only weakly.
  std::shared_ptr<WebKitDownload> kept(glib::retain(download).release(), g_object_unref);
  DownloadRow* row = strip->addRow(nameFromUri(uri), [kept] {
    if (auto* state = glib::keptWith<DownloadInFlight>(kept.get())) state->cancelledByUser = true;
    webkit_download_cancel(kept.get());
  });
  auto* state = glib::keepWith(download, std::make_unique<DownloadInFlight>(row->widget()));
  state->uri = uri;
  // Connected with the download, which owns the state.
  g_signal_connect(download, "decide-destination", G_CALLBACK(onDecideDestination), state);
  g_signal_connect(download, "received-data", G_CALLBACK(onReceivedData), state);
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

Downloads::Downloads(WebKitWebView* view, GtkWindow* parent)
    : view_(view),
      strip_(DownloadStrip::install(GTK_WIDGET(view), parent)->window()),
      started_(webkit_web_view_get_context(view), "download-started", G_CALLBACK(onStarted), this),
      decidePolicy_(view, "decide-policy", G_CALLBACK(onDecidePolicy), nullptr) {}

// The context is shared by every view: only this view's downloads are this strip's.
void Downloads::onStarted(WebKitWebContext*, WebKitDownload* download, gpointer self) {
  auto* downloads = static_cast<Downloads*>(self);
  if (webkit_download_get_web_view(download) != downloads->view_) return;
  const auto window = downloads->strip_.get();
  if (DownloadStrip* strip = window ? DownloadStrip::of(window.get()) : nullptr)
    follow(download, strip);
}

}  // namespace quill::plugin::webkit::browser_ui
