// Browsers made and dropped one after another on the real engine, with work in flight: each one
// leaves nothing behind (no window, no texture, no handler on the program's window), and neither
// what it started nor what the engine answers later reaches it once it is gone.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <gtkmm/main.h>
#include <gtkmm/window.h>

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "platform/channel/messenger.h"
#include "platform/protocol/quill_pane.h"
#include "platform/registrar/plugin_registrar.h"
#include "plugin/webkit/offscreen_host.h"
#include "plugin/webkit/webkit_browser.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/wait.h"

namespace quill::test {
namespace {

using plugin::Browser;
using plugin::PointerAction;

std::set<GtkWidget*> toplevels() {
  std::set<GtkWidget*> out;
  GList* list = gtk_window_list_toplevels();
  for (GList* l = list; l; l = l->next) out.insert(GTK_WIDGET(l->data));
  g_list_free(list);
  return out;
}

plugin::PageEvents ignoredEvents() {
  plugin::PageEvents e;
  e.urlChanged = [](const std::string&) {};
  e.titleChanged = [](const std::string&) {};
  e.tooltipChanged = [](const std::string&) {};
  e.cursorChanged = [](protocol::CursorType) {};
  e.consoleMessage = [](const plugin::ConsoleMessage&) {};
  e.channelMessage = [](const plugin::ChannelPost&) {};
  return e;
}

// A key press on `window`, as GTK delivers one from the X server.
void pressKey(Gtk::Window& window) {
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(window.get_window()->gobj()));
  event->key.send_event = TRUE;
  event->key.keyval = GDK_KEY_a;
  event->key.time = GDK_CURRENT_TIME;
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(
                                  gdk_window_get_display(event->key.window))));
  gtk_widget_event(GTK_WIDGET(window.gobj()), event);
  gdk_event_free(event);
}

// Calls still in flight when their browser goes, by kind, as they settle.
class InFlight {
 public:
  template <typename T>
  void add(const std::string& kind, const async::Future<T>& future) {
    ++(*pending_)[kind];
    future.then([pending = pending_, kind](const async::Future<T>&) {
      if (--(*pending)[kind] == 0) pending->erase(kind);
    });
  }
  // "" once every call has settled.
  std::string unsettled() const {
    std::string out;
    for (const auto& [kind, count] : *pending_)
      out += (out.empty() ? "" : ", ") + kind + " x" + std::to_string(count);
    return out;
  }

 private:
  std::shared_ptr<std::map<std::string, int>> pending_ =
      std::make_shared<std::map<std::string, int>>();
};

class BrowserLifetime : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    Gtk::Main::init_gtkmm_internals();
    server_ = std::make_unique<TestPages>();
  }
  static void TearDownTestSuite() { server_.reset(); }

  std::unique_ptr<Browser> create(Gtk::Window& window) {
    PluginRegistrar registrar{messenger_, textures_, window};
    return plugin::createWebKitBrowser(registrar, ignoredEvents());
  }

  // The page loaded, a pointer over its title (the tooltip check pending), a post on a script
  // channel left unanswered.
  void loadPage(Browser& browser) {
    const auto url = server_->url("/hover.html");
    browser.addScriptChannels({"Quill"});
    browser.loadUrl(url).then([](const auto&) {});
    auto loaded = [&] {
      auto check =
          browser.evaluate("document.readyState === 'complete' && location.href === '" + url + "'");
      waitUntil([&] { return check.isComplete(); }, "an answer from the page");
      return !check.hasError() && check.get() == channel::Value{true};
    };
    waitUntil(loaded, "the page to load");
    browser.pointer(PointerAction::Move, 10, 10, protocol::kPrimaryButton, 0);
    browser.run("Quill.postMessage('unanswered')").then([](const auto&) {});
  }

  channel::Messenger messenger_;
  texture::TextureRegistry textures_;
  static inline std::unique_ptr<TestPages> server_;
};

TEST_F(BrowserLifetime, HundredBrowsersComeAndGoWithWorkInFlight) {
  Gtk::Window window;
  window.set_default_size(400, 700);
  window.show_all();
  waitUntil([&] { return window.get_realized(); }, "the program window");
  InFlight inFlight;

  for (int i = 0; i < 100; ++i) {
    SCOPED_TRACE("browser " + std::to_string(i));
    const auto others = toplevels();
    auto browser = create(window);
    const auto id = browser->textureId();
    ASSERT_TRUE(textures_.find(id));
    // The browser's own windows (the off-screen one, the tooltip's), cleared by GLib when
    // finalized.
    std::deque<GtkWidget*> windows;
    for (GtkWidget* w : toplevels())
      if (!others.count(w))
        g_object_add_weak_pointer(G_OBJECT(w),
                                  reinterpret_cast<gpointer*>(&windows.emplace_back(w)));
    ASSERT_FALSE(windows.empty());
    browser->setSize(1, 300, 500);
    browser->setFocused(true);
    browser->pointer(PointerAction::Move, 20, 20, protocol::kPrimaryButton, 0);
    browser->scroll(20, 20, 0, 40, 0);
    if (i % 10 == 0) loadPage(*browser);  // most never start their web process
    inFlight.add("loadUrl", browser->loadUrl(server_->url("/a.html")));
    inFlight.add("evaluate", browser->evaluate("1 + 1"));
    inFlight.add("setCookie", browser->setCookie("127.0.0.1", "kept", "1"));
    inFlight.add("deleteCookie", browser->deleteCookie("127.0.0.1", "kept"));
    inFlight.add("allCookies", browser->allCookies());

    browser.reset();
    EXPECT_FALSE(textures_.find(id)) << "the texture outlived its browser";
    for (GtkWidget*& w : windows) {
      EXPECT_EQ(w, nullptr) << "a window outlived its browser";
      if (w) g_object_remove_weak_pointer(G_OBJECT(w), reinterpret_cast<gpointer*>(&w));
    }
    // Had the browser left a handler on the program's window, this would run it.
    pressKey(window);
  }

  testing::waitFor([&] { return inFlight.unsettled().empty(); }, std::chrono::seconds(20));
  EXPECT_EQ(inFlight.unsettled(), "") << "calls never settled after their browser went";
}

// A page's pop-up window goes with the browser that opened it, and nothing of it reaches the
// program's window afterwards.
TEST_F(BrowserLifetime, APopupGoesWithItsBrowser) {
  Gtk::Window window;
  window.set_default_size(400, 700);
  window.show_all();
  waitUntil([&] { return window.get_realized(); }, "the program window");
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE("browser " + std::to_string(i));
    const auto others = toplevels();
    auto browser = create(window);
    const auto url = server_->url("/opens_popup.html");
    browser->loadUrl(url).then([](const auto&) {});
    auto laidOut = [&] {
      auto check = browser->evaluate("String(document.elementFromPoint(50, 30))");
      waitUntil([&] { return check.isComplete(); }, "an answer from the page");
      return !check.hasError() && check.get() == channel::Value{"[object HTMLButtonElement]"};
    };
    waitUntil(laidOut, "the page to be laid out");
    browser->pointer(PointerAction::Press, 50, 30, protocol::kPrimaryButton, 0);
    browser->pointer(PointerAction::Release, 50, 30, protocol::kPrimaryButton, 0);
    GtkWidget* popup = nullptr;
    waitUntil(
        [&] {
          for (GtkWidget* w : toplevels())
            if (!others.count(w) && !quill::plugin::webkit::isOffscreenHost(w) &&
                gtk_widget_get_visible(w))
              popup = w;
          return popup != nullptr;
        },
        "the pop-up window");
    g_object_add_weak_pointer(G_OBJECT(popup), reinterpret_cast<gpointer*>(&popup));
    browser.reset();
    EXPECT_EQ(popup, nullptr) << "the pop-up outlived its browser";
    if (popup) g_object_remove_weak_pointer(G_OBJECT(popup), reinterpret_cast<gpointer*>(&popup));
    pressKey(window);
  }
}

// A page's question open over the program's window when its browser goes is still answered (the
// page is gone: nothing comes of it), and its dialog goes with the answer.
TEST_F(BrowserLifetime, ADialogOpenWhenItsBrowserGoesCanStillBeAnswered) {
  Gtk::Window window;
  window.set_default_size(400, 700);
  window.show_all();
  waitUntil([&] { return window.get_realized(); }, "the program window");
  const auto others = toplevels();
  auto browser = create(window);
  const auto url = server_->url("/a.html");
  browser->loadUrl(url).then([](const auto&) {});
  auto loaded = [&] {
    auto check = browser->evaluate("document.readyState === 'complete'");
    waitUntil([&] { return check.isComplete(); }, "an answer from the page");
    return !check.hasError() && check.get() == channel::Value{true};
  };
  waitUntil(loaded, "the page to load");
  browser->run("setTimeout(() => confirm('Leave it open?'), 0)").then([](const auto&) {});
  GtkWidget* dialog = nullptr;
  waitUntil(
      [&] {
        for (GtkWidget* w : toplevels())
          if (!others.count(w) && GTK_IS_MESSAGE_DIALOG(w) && gtk_widget_get_visible(w)) dialog = w;
        return dialog != nullptr;
      },
      "the page's question");
  g_object_add_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
  browser.reset();
  ASSERT_NE(dialog, nullptr) << "the question went with its browser";
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  EXPECT_EQ(dialog, nullptr) << "the question outlived its answer";
  if (dialog) g_object_remove_weak_pointer(G_OBJECT(dialog), reinterpret_cast<gpointer*>(&dialog));
  pressKey(window);
}

// A browser made before the program's window is realized waits for it; gone first, it must not
// be told.
TEST_F(BrowserLifetime, GoneBeforeTheProgramWindowIsRealized) {
  Gtk::Window window;
  window.set_default_size(400, 700);
  create(window).reset();
  window.show_all();
  waitUntil([&] { return window.get_realized(); }, "the program window");
  pressKey(window);
}

}  // namespace
}  // namespace quill::test
