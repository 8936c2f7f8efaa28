#include "plugin/webkit/crash_recovery.h"

#include <chrono>
#include <string>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"

namespace quill::plugin::webkit {
namespace {

constexpr std::chrono::minutes kCrashWindow{1};

// The error page's document is not at the page's address, so its "Reload" goes there; the user
// asks for it, so a page that keeps crashing is not reloaded in a loop. The address is read from
// an attribute, escaped like the text, so no page address can become script.
std::string errorPage(const std::string& uri, bool outOfMemory) {
  const auto escape = [](const char* text) {
    return glib::takeString(g_markup_escape_text(text, -1));
  };
  const auto escapedUri = escape(uri.c_str());
  const auto title = escape(_("This page stopped working"));
  const auto why =
      escape(outOfMemory ? _("Its web process ran out of memory twice within a minute, so it "
                             "was not loaded again.")
                         : _("Its web process crashed twice within a minute, so it was not "
                             "loaded again."));
  // The light or dark scheme the desktop prefers, in the engine's own colours for each.
  return "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
         "<meta name=\"color-scheme\" content=\"light dark\"><title>" +
         title + "</title></head><body style=\"font-family:sans-serif;margin:2em\"><h1>" + title +
         "</h1><p>" + why + "</p><p>" + escapedUri +
         "</p><p><button id=\"reload\" autofocus data-page=\"" + escapedUri +
         "\" onclick=\"location.replace(this.dataset.page)\">" + escape(_("Reload")) +
         "</button></p></body></html>";
}

}  // namespace

CrashRecovery::CrashRecovery(WebKitWebView* view)
    : view_(view), terminated_(view_, "web-process-terminated", G_CALLBACK(onTerminated), this) {}

CrashRecovery::~CrashRecovery() { recentCrash_.cancel(); }

void CrashRecovery::onTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                 gpointer self) {
  async::runAsEvent([&] { static_cast<CrashRecovery*>(self)->terminated(reason); });
}

void CrashRecovery::terminated(WebKitWebProcessTerminationReason reason) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  const bool outOfMemory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
  const char* why = outOfMemory ? "ran out of memory" : "crashed";
  const char* uri = webkit_web_view_get_uri(view_);
  const std::string page = uri ? uri : "";
  const auto shown = text::escapeControlCharacters(page);
  if (recentCrash_.isActive()) {
    log::message("The web process of " + shown + " " + why +
                 " again within a minute: showing an error page instead of reloading");
    webkit_web_view_load_alternate_html(view_, errorPage(page, outOfMemory).c_str(), page.c_str(),
                                        nullptr);
    return;
  }
  log::message("The web process of " + shown + " " + why + ": reloading the page");
  recentCrash_ = async::Timer::start(kCrashWindow, [] {});
  webkit_web_view_reload(view_);
}

}  // namespace quill::plugin::webkit
