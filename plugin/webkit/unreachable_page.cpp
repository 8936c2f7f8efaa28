/*
 * Replaces a main-frame load that failed for network reasons with a local page, and keeps trying
 * the address. loadFailed() records the address, shows the page and starts a timer; the timer or
 * the network monitor then calls retry(). A retry that fails comes back through loadFailed() with
 * a longer wait, and one that commits ends the cycle through stop(). A non-empty failedUri_ means
 * that an address is still to be tried.
 */
#include "plugin/webkit/unreachable_page.h"

#include <algorithm>

#include "platform/log/log.h"
#include "platform/text/escape.h"
#include "platform/text/translation.h"

namespace quill::plugin::webkit {
namespace {

constexpr std::chrono::seconds kFirstDelay{5};
constexpr std::chrono::minutes kLongestDelay{5};

// The address is put inside a double-quoted attribute as well as in text, so quotes have to be
// escaped too.
std::string escaped(const std::string& text) {
  return glib::takeString(g_markup_escape_text(text.c_str(), -1));
}

// Centred and clear of the window buttons at the top; the service's users read French first.
// Dark when the desktop is, following it while it shows.
// (Reloading would show this page again: it stands in for the address.)
std::string pageHtml(const std::string& uri, const std::string& why) {
  // The button reads the address from its data attribute, so it is never pasted into script text,
  // and location.replace() adds no history entry for the retry.
  return R"html(<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width">
<meta name="color-scheme" content="light dark">
<title>Service injoignable — Service unreachable</title>
<style>
body{font-family:sans-serif;margin:0;min-height:100vh;display:flex;align-items:center;
justify-content:center;background:#fafafa;color:#222}
main{max-width:22em;padding:4em 1.5em 2em;text-align:center}
h1{font-size:1.3em;margin:0 0 .4em}p{margin:.4em 0 1em;line-height:1.4}
.en{color:#555}.why{font-size:.8em;color:#777;word-break:break-all}
button{font-size:1em;padding:.5em 2em;margin:1em 0}
@media (prefers-color-scheme:dark){body{background:#242424;color:#ddd}.en{color:#aaa}
.why{color:#888}}
</style></head><body><main>
<h1>Le service est injoignable</h1>
<p>Vérifiez votre connexion à Internet. La page se recharge d'elle-même dès que possible.</p>
<h1 class="en" lang="en">The service cannot be reached</h1>
<p class="en" lang="en">Check your Internet connection. The page comes back by itself as soon as it can.</p>
<button id="retry" autofocus onclick="location.replace(this.dataset.uri)" data-uri=")html" +
         escaped(uri) + "\">" + escaped(_("Retry")) + R"html(</button>
<p class="why">)html" +
         escaped(uri) + "<br>" + escaped(why) + "</p></main></body></html>";
}

}  // namespace

UnreachablePage::UnreachablePage(WebKitWebView* view)
    : view_(view),
      changed_(view, "load-changed", G_CALLBACK(onLoadChanged), this),
      network_(g_network_monitor_get_default(), "network-changed", G_CALLBACK(onNetworkChanged),
               this) {}

UnreachablePage::~UnreachablePage() { retry_.cancel(); }

// Doubles the first delay once for each failure after the first: 1 gives 5 s, 3 gives 20 s, and 7
// reaches 320 s, cut to 300 s. The loop stops once the limit is reached, so a large count cannot
// overflow the delay.
std::chrono::seconds UnreachablePage::retryDelay(int failures) {
  auto delay = kFirstDelay;
  for (int i = 1; i < failures && delay < kLongestDelay; ++i) delay *= 2;
  return std::min<std::chrono::seconds>(delay, kLongestDelay);
}

// The engine passes on GIO's and the resolver's errors for a connection that could not be made;
// its own "network error" domain holds those it has no better code for.
bool UnreachablePage::isNetworkFailure(const GError* error) {
  if (error == nullptr) return false;
  if (error->domain == G_RESOLVER_ERROR) return true;
  if (error->domain == WEBKIT_NETWORK_ERROR)
    return error->code == WEBKIT_NETWORK_ERROR_FAILED ||
           error->code == WEBKIT_NETWORK_ERROR_TRANSPORT;
  // This domain also covers errors that have nothing to do with a connection, so only the listed
  // codes count.
  if (error->domain == G_IO_ERROR) switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED:
      case G_IO_ERROR_HOST_NOT_FOUND:
      case G_IO_ERROR_HOST_UNREACHABLE:
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_TIMED_OUT:
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_PROXY_FAILED:
      case G_IO_ERROR_NOT_CONNECTED:
        return true;
      default:
        return false;
    }
  // Errors of other domains, G_TLS_ERROR among them, are not tried again.
  return false;
}

bool UnreachablePage::loadFailed(const std::string& uri, const GError* error) {
  if (!isNetworkFailure(error)) return false;
  failedUri_ = uri;
  // Only stop() resets the count, so failed retries in a row lengthen the wait.
  ++failures_;
  const auto delay = retryDelay(failures_);
  log::message(text::escapeControlCharacters(uri) + " cannot be reached; trying again in " +
               std::to_string(delay.count()) + " s or when the network comes back");
  // Set before the load, because the local page's commit also arrives in onLoadChanged(). Without
  // the flag that commit would call stop() and end the retries.
  ownPageLoading_ = true;
  webkit_web_view_load_alternate_html(view_, pageHtml(uri, error->message).c_str(), uri.c_str(),
                                      nullptr);
  retry_.cancel();
  retry_ = async::Timer::start(delay, [this] { retry(); });
  // Tells the load-failed handler that the failure is dealt with, so the engine shows no error
  // page.
  return true;
}

// With the count back at 0, the next failure starts again from the shortest wait.
void UnreachablePage::stop() {
  failedUri_.clear();
  failures_ = 0;
  retry_.cancel();
}

// Our own page committing is not the page coming back; any other page is.
void UnreachablePage::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<UnreachablePage*>(data);
  if (event != WEBKIT_LOAD_COMMITTED) return;
  // The flag covers one commit only; the next one is taken as a real page.
  if (self->ownPageLoading_) {
    self->ownPageLoading_ = false;
    return;
  }
  self->stop();
}

void UnreachablePage::onNetworkChanged(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* self = static_cast<UnreachablePage*>(data);
  if (available && !self->failedUri_.empty()) async::runAsEvent([self] { self->retry(); });
}

void UnreachablePage::retry() {
  if (failedUri_.empty()) return;
  // A retry set off by the network leaves a timer running, which would later interrupt this load
  // with a second one. failedUri_ stays set until a page commits.
  retry_.cancel();
  log::debug("Trying " + text::escapeControlCharacters(failedUri_) + " again");
  webkit_web_view_load_uri(view_, failedUri_.c_str());
}

}  // namespace quill::plugin::webkit
