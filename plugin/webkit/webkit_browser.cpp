#include "plugin/webkit/webkit_browser.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/log/log.h"
#include "platform/log/startup_trace.h"
#include "platform/protocol/error_code.h"
#include "platform/text/escape.h"
#include "plugin/webkit/async_callback.h"
#include "plugin/webkit/browser_keys.h"
#include "plugin/webkit/browser_ui/browser_ui.h"
#include "plugin/webkit/browser_ui/find_bar.h"
#include "plugin/webkit/console_hook.h"
#include "plugin/webkit/cookies.h"
#include "plugin/webkit/crash_recovery.h"
#include "plugin/webkit/cursor_watch.h"
#include "plugin/webkit/drag_and_drop.h"
#include "plugin/webkit/history_moves.h"
#include "plugin/webkit/js_value.h"
#include "plugin/webkit/keyboard_input.h"
#include "plugin/webkit/launcher_entry.h"
#include "plugin/webkit/links_out.h"
#include "plugin/webkit/offscreen_frames.h"
#include "plugin/webkit/offscreen_host.h"
#include "plugin/webkit/on_screen_place.h"
#include "plugin/webkit/page_accessible.h"
#include "plugin/webkit/page_zoom.h"
#include "plugin/webkit/pointer_input.h"
#include "plugin/webkit/profile.h"
#include "plugin/webkit/script_channels.h"
#include "plugin/webkit/title_watch.h"
#include "plugin/webkit/tooltip_watch.h"
#include "plugin/webkit/unreachable_page.h"
#include "plugin/webkit/unread_count.h"
#include "plugin/webkit/view_background.h"
#include "plugin/webkit/window_visibility.h"

namespace quill::plugin {
namespace {

using namespace webkit;

// The script world the preconnect link is made in, apart from the page's own scripts.
constexpr const char* kPreconnectWorld = "quill-preconnect";

// The program window's size, until the program says otherwise.
constexpr int kInitialWidth = 400, kInitialHeight = 700;

std::string describe(const GError* error) { return error ? error->message : "unknown error"; }

struct WebAddress {
  std::string scheme;
  std::string host;  // "" where the address has none
  bool isHttp() const { return scheme == "http" || scheme == "https"; }
};

// The scheme and host of a URI the engine can load: absolute, well formed, and with a host (no
// spaces or controls in it) where its scheme needs one. Nothing for any other.
std::optional<WebAddress> loadableAddress(const std::string& uri) {
  GError* error = nullptr;
  glib::GUriPtr parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, &error));
  glib::GErrorPtr owned(error);
  if (!parsed) return std::nullopt;
  const char* host = g_uri_get_host(parsed.get());
  WebAddress address{g_uri_get_scheme(parsed.get()), host ? host : ""};
  auto validHost = [](const std::string& h) {
    return !h.empty() && std::none_of(h.begin(), h.end(), [](char c) {
      return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
  };
  if (address.isHttp() && !validHost(address.host)) return std::nullopt;
  return address;
}

// GTK holds a toplevel until it is destroyed; the browser's own reference keeps it until then.
struct ToplevelDestroy {
  void operator()(GtkWidget* window) const {
    gtk_widget_destroy(window);
    g_object_unref(window);
  }
};
using ToplevelPtr = std::unique_ptr<GtkWidget, ToplevelDestroy>;

class WebKitBrowser final : public Browser {
 public:
  WebKitBrowser(const PluginRegistrar& registrar, PageEvents events)
      : events_(std::move(events)),
        textures_(registrar.textures),
        context_(profileContext()),
        content_(webkit_user_content_manager_new()),
        window_(GTK_WIDGET(g_object_ref(offscreenHostNew()))),
        view_(createView()),
        background_(view_.get(), content_.get(), registrar.window.gobj()),
        source_(std::make_shared<texture::TextureSource>()),
        textureId_(textures_.registerTexture(source_)),
        frames_(window_.get(), source_),
        accessible_(window_.get(), viewWidget(), *source_),
        pointer_(viewWidget()),
        keys_(registrar.window.gobj(), window_.get(), viewWidget(),
              [this](const GdkEventKey& key) { unusedKey(key); }),
        tooltip_(viewWidget(), [this](const std::string& t) { events_.tooltipChanged(t); }),
        titles_(content_.get(), [this](const std::string& title) { tooltip_.report(title); }),
        historyKeys_(view_.get(), content_.get()),
        zoom_(view_.get(), content_.get(), profileZoomLevels()),
        cursor_(viewWidget(), [this](protocol::CursorType type) { events_.cursorChanged(type); }),
        console_(content_.get(), [this](const ConsoleMessage& m) { events_.consoleMessage(m); }),
        channels_(view_.get(), content_.get(),
                  [this](const ChannelPost& post) { events_.channelMessage(post); }),
        cookies_(webkit_web_context_get_cookie_manager(context_)),
        crashRecovery_(view_.get()),
        unreachable_(view_.get()),
        links_(view_.get(), registrar.window.gobj()),
        dragAndDrop_(registrar.window.gobj(), view_.get(), [this] { pointer_.forgetButtons(); }),
        findBar_(view_.get(), registrar.window.gobj(),
                 [this](GtkWindow* bar) { keys_.giveKeysTo(bar); }) {
    WebKitWebView* view = view_.get();
    viewSignals_.emplace_back(view, "notify::uri", G_CALLBACK(onUri), this);
    viewSignals_.emplace_back(view, "notify::title", G_CALLBACK(onTitle), this);
    viewSignals_.emplace_back(view, "load-changed", G_CALLBACK(onLoadChanged), this);
    viewSignals_.emplace_back(view, "load-failed", G_CALLBACK(onLoadFailed), this);
    viewSignals_.emplace_back(view, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), this);
    g_signal_connect(webkit_web_view_get_inspector(view), "attach", G_CALLBACK(onInspectorAttach),
                     nullptr);
    ui_ = std::make_unique<BrowserUi>(view, registrar.window.gobj());
    // The program's own connection, which docks know as the program's; without one (no session
    // bus) there is no count to show.
    if (GApplication* application = g_application_get_default())
      if (GDBusConnection* bus = g_application_get_dbus_connection(application))
        launcher_.emplace(bus, kLauncherAppUri);
    gtk_widget_set_size_request(viewWidget(), kInitialWidth, kInitialHeight);
    gtk_container_add(GTK_CONTAINER(window_.get()), viewWidget());
    gtk_widget_show_all(window_.get());
    place_ = std::make_unique<OnScreenPlace>(window_.get(), viewWidget(), registrar.window.gobj());
    visibility_ = std::make_unique<WindowVisibility>(registrar.window.gobj(), window_.get(),
                                                     view_.get(), frames_);
    log::markStartup("view made");
  }

  // After this the members go in reverse order: the browser's own handlers and the parts first,
  // each taking its handlers off the view and the window, then the view and the window.
  ~WebKitBrowser() override {
    textures_.unregisterTexture(textureId_);
    settleLoads(std::make_exception_ptr(protocol::failure(
        protocol::ErrorCode::LoadFailed, "The view was closed before the load started")));
    // The engine never answers a script of a view that closes before its page ran it.
    for (auto& script : pendingScripts_)
      if (!script.isCompleted())
        script.completeError(std::make_exception_ptr(protocol::failure(
            protocol::ErrorCode::ScriptError, "The view was closed before the script ran")));
  }

  std::int64_t textureId() const override { return textureId_; }

  void setSize(double ratio, double width, double height) override {
    const int scale = gtk_widget_get_scale_factor(window_.get());
    if (ratio != scale && ratio != reportedRatio_) {
      reportedRatio_ = ratio;
      log::debug("The view renders at the display's scale " + std::to_string(scale) +
                 ", not at the requested " + std::to_string(ratio));
    }
    // Rounded up, so the texture covers the whole surface.
    const int w = std::max(1, static_cast<int>(std::ceil(width)));
    const int h = std::max(1, static_cast<int>(std::ceil(height)));
    // The same size again would still redraw the off-screen window, and a redraw waits, up to half
    // a second, for the page to paint anew once the engine has dropped its copy of the page (after
    // ten seconds of the program window inactive).
    int shownWidth = 0, shownHeight = 0;
    gtk_widget_get_size_request(viewWidget(), &shownWidth, &shownHeight);
    if (shownWidth == w && shownHeight == h) return;
    gtk_widget_set_size_request(viewWidget(), w, h);
    gtk_window_resize(GTK_WINDOW(window_.get()), w, h);
  }

  async::Future<void> loadUrl(const std::string& url) override {
    if (!loadableAddress(url))
      return async::Future<void>::error(std::make_exception_ptr(
          protocol::failure(protocol::ErrorCode::BadUrl, "Malformed URL: " + url)));
    async::Completer<void> started;
    pendingLoads_.push_back(started);
    links_.setService(url);
    channels_.setService(url);
    unreachable_.stop();
    webkit_web_view_load_uri(view_.get(), url.c_str());
    return started.future();
  }

  // The engine opens a connection for a preconnect link of the current document; the link is
  // taken out again at once, in a world of its own, so the document is left as it was.
  void preconnect(const std::string& url) override {
    const auto address = loadableAddress(url);
    if (!address || !address->isHttp())
      throw protocol::failure(protocol::ErrorCode::BadUrl, "Not an HTTP or HTTPS address: " + url);
    webkit_web_context_prefetch_dns(context_, address->host.c_str());
    const std::string script =
        "(() => { const root = document.head || document.documentElement; if (!root) return;"
        " const link = document.createElement('link'); link.rel = 'preconnect'; link.href = " +
        nlohmann::json(url).dump() + "; root.appendChild(link); link.remove(); })(); undefined";
    webkit_web_view_evaluate_javascript(view_.get(), script.c_str(),
                                        static_cast<gssize>(script.size()), kPreconnectWorld,
                                        nullptr, nullptr, nullptr, nullptr);
  }

  void reload() override { webkit_web_view_reload(view_.get()); }
  void goBack() override { webkit_web_view_go_back(view_.get()); }
  void goForward() override { webkit_web_view_go_forward(view_.get()); }

  void openDevTools() override {
    webkit_web_inspector_show(webkit_web_view_get_inspector(view_.get()));
  }

  // The script's own completion value is dropped: the engine cannot pass on every kind (a promise,
  // for one), and nobody reads it.
  async::Future<void> run(const std::string& script) override {
    auto result = evaluate(script + "\n;undefined");
    co_await result;
  }

  async::Future<channel::Value> evaluate(const std::string& script) override {
    async::Completer<channel::Value> done;
    std::erase_if(pendingScripts_, [](const auto& script) { return script.isCompleted(); });
    pendingScripts_.push_back(done);
    webkit_web_view_evaluate_javascript(
        view_.get(), script.c_str(), static_cast<gssize>(script.size()), nullptr, nullptr, nullptr,
        asyncDone, asyncSlot([done](GObject* view, GAsyncResult* result) mutable {
          if (done.isCompleted()) return;  // its view closed first
          GError* error = nullptr;
          glib::GObjectPtr<JSCValue> value(
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error));
          glib::GErrorPtr owned(error);
          if (!value) {
            done.completeError(std::make_exception_ptr(
                protocol::failure(protocol::ErrorCode::ScriptError, describe(owned.get()))));
            return;
          }
          try {
            done.complete(toChannelValue(value.get()));
          } catch (const std::exception& e) {
            done.completeError(std::make_exception_ptr(
                protocol::failure(protocol::ErrorCode::ScriptError, e.what())));
          }
        }));
    return done.future();
  }

  void pointer(PointerAction action, int x, int y, int button,
               protocol::Modifiers modifiers) override {
    switch (action) {
      case PointerAction::Move:
        pointer_.move(x, y, modifiers);
        break;
      case PointerAction::Drag:
        pointer_.drag(x, y, modifiers);
        break;
      // The engine knows three buttons and takes any other for the first, so the mouse's back
      // and forward buttons would click the page: they move in the history, on their release, as
      // in a browser.
      case PointerAction::Press:
        if (isHistoryButton(button)) break;
        // A click into the page gives it the keys back; the find bar stays open.
        keys_.giveKeysTo(nullptr);
        pointer_.press(x, y, button, modifiers);
        break;
      case PointerAction::Release:
        if (isHistoryButton(button)) {
          moveInHistory(view_.get(), button == kForwardButton);
          break;
        }
        pointer_.release(x, y, button, modifiers);
        break;
    }
  }

  void scroll(int x, int y, int dx, int dy, protocol::Modifiers modifiers) override {
    pointer_.scroll(x, y, dx, dy, modifiers);
  }
  void setFocused(bool focused) override { keys_.setFocused(focused); }

  void addScriptChannels(const std::vector<std::string>& names) override { channels_.add(names); }
  void answerChannelPost(bool error, const std::string& result, const std::string& callbackId,
                         const std::string& frameId) override {
    channels_.answer(error, result, callbackId, frameId);
  }

  async::Future<void> setCookie(const std::string& domain, const std::string& name,
                                const std::string& value) override {
    return cookies_.set(domain, name, value);
  }
  async::Future<void> deleteCookie(const std::string& domain, const std::string& name) override {
    return cookies_.remove(domain, name);
  }
  async::Future<protocol::CookieJar> allCookies() override { return cookies_.all(); }

 private:
  GtkWidget* viewWidget() const { return GTK_WIDGET(view_.get()); }

  // The keys a browser's window acts on, once the page has left them unhandled.
  void unusedKey(const GdkEventKey& key) {
    const auto state = static_cast<GdkModifierType>(key.state);
    switch (findKeyOf(key.keyval, state)) {
      case FindKey::Open:
        return findBar_.open();
      case FindKey::Next:
        return findBar_.next();
      case FindKey::Previous:
        return findBar_.previous();
      case FindKey::None:
        break;
    }
    if (zoom_.key(key)) return;
    runBrowserKey(view_.get(), browserKeyOf(key.keyval, state));
  }

  glib::GObjectPtr<WebKitWebView> createView() {
    glib::GObjectPtr<WebKitSettings> settings(webkit_settings_new());
    webkit_settings_set_hardware_acceleration_policy(settings.get(),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_developer_extras(settings.get(), TRUE);
    return glib::GObjectPtr<WebKitWebView>(WEBKIT_WEB_VIEW(g_object_ref_sink(
        g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                     content_.get(), "settings", settings.get(), nullptr))));
  }

  void settleLoads(const std::exception_ptr& error) {
    auto pending = std::move(pendingLoads_);
    pendingLoads_.clear();
    for (auto& load : pending) {
      if (error)
        load.completeError(error);
      else
        load.complete();
    }
  }

  static void onUri(GObject*, GParamSpec*, gpointer self) {
    auto* b = static_cast<WebKitBrowser*>(self);
    const char* uri = webkit_web_view_get_uri(b->view_.get());
    b->events_.urlChanged(uri ? uri : "");
  }

  static void onTitle(GObject*, GParamSpec*, gpointer self) {
    auto* b = static_cast<WebKitBrowser*>(self);
    const char* title = webkit_web_view_get_title(b->view_.get());
    b->events_.titleChanged(title ? title : "");
    if (b->launcher_) b->launcher_->show(unreadCountOf(title ? title : ""));
  }

  static void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* b = static_cast<WebKitBrowser*>(self);
    if (event == WEBKIT_LOAD_STARTED) b->settleLoads(nullptr);
    // The document whose posts were pending is gone.
    if (event == WEBKIT_LOAD_COMMITTED) b->channels_.forgetPending();
  }

  static gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error,
                               gpointer self) {
    auto* b = static_cast<WebKitBrowser*>(self);
    // A load is cancelled or interrupted when a newer one replaces it; the newer one's start
    // answers.
    if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
        g_error_matches(error, WEBKIT_POLICY_ERROR,
                        WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE))
      return FALSE;
    const std::string what = "Failed to load " + std::string(uri) + ": " + describe(error);
    log::message(text::escapeControlCharacters(what));
    b->settleLoads(
        std::make_exception_ptr(protocol::failure(protocol::ErrorCode::LoadFailed, what)));
    // Ours when the network is at fault, else the engine's error page.
    return b->unreachable_.loadFailed(uri, error);
  }

  static gboolean onTlsErrors(WebKitWebView*, char* uri, GTlsCertificate*,
                              GTlsCertificateFlags errors, gpointer) {
    log::message(text::escapeControlCharacters("Refused " + std::string(uri) +
                                               ": its certificate is not valid (flags " +
                                               std::to_string(static_cast<int>(errors)) + ")"));
    return FALSE;  // never overridden: the load fails and the error page shows
  }

  // An inspector attached to an off-screen view would be off-screen too.
  static gboolean onInspectorAttach(WebKitWebInspector*, gpointer) { return TRUE; }

  PageEvents events_;
  texture::TextureRegistry& textures_;
  WebKitWebContext* context_;  // the profile's, shared
  glib::GObjectPtr<WebKitUserContentManager> content_;
  // Declared before every part that connects to them, so they outlive the parts.
  ToplevelPtr window_;
  glib::GObjectPtr<WebKitWebView> view_;
  ViewBackground background_;
  std::shared_ptr<texture::TextureSource> source_;
  std::int64_t textureId_;
  OffscreenFrames frames_;
  PageAccessible accessible_;
  PointerInput pointer_;
  KeyboardInput keys_;
  TooltipWatch tooltip_;
  TitleWatch titles_;
  HistoryKeys historyKeys_;
  PageZoom zoom_;
  std::unique_ptr<OnScreenPlace> place_;          // once the off-screen window is realized
  std::unique_ptr<WindowVisibility> visibility_;  // made once the place is
  CursorWatch cursor_;
  ConsoleHook console_;
  ScriptChannels channels_;
  Cookies cookies_;
  CrashRecovery crashRecovery_;
  UnreachablePage unreachable_;
  LinksOut links_;
  DragAndDrop dragAndDrop_;
  browser_ui::FindBar findBar_;            // goes before the keys that it may have taken
  std::optional<LauncherEntry> launcher_;  // the unread count of the page's title
  std::vector<async::Completer<void>> pendingLoads_;
  std::vector<async::Completer<channel::Value>> pendingScripts_;  // until answered
  double reportedRatio_ = 1;
  std::unique_ptr<BrowserUi> ui_;  // made once the browser's own view handlers are
  std::vector<glib::SignalConnection> viewSignals_;
};

}  // namespace

std::unique_ptr<Browser> createWebKitBrowser(const PluginRegistrar& registrar, PageEvents events) {
  return std::make_unique<WebKitBrowser>(registrar, std::move(events));
}

}  // namespace quill::plugin
