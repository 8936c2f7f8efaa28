// window.open() on the real engine: the opener is clicked as the plug-in gives it input, the
// pop-up, on screen, with real X input.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "plugin/webkit/browser_ui/browser_ui.h"
#include "plugin/webkit/browser_ui/popup_address.h"
#include "plugin/webkit/browser_ui/popup_geometry.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/x_pointer.h"

namespace quill::plugin::testing {
namespace {

using webkit::browser_ui::kPadlockIcon;
using webkit::browser_ui::placePopup;
using webkit::browser_ui::showsPadlock;

// The button fills the first row, 40 pixels high. The page answers its pop-up's first message.
const char kOpenerPage[] = R"html(<style>body{margin:0} button{display:block;height:40px;
width:300px;margin:0;padding:0;border:0}</style>
<button onclick="window.popup = window.open(window.target, 'signin', window.features)">open</button>
<script>
window.target = '/popup';
window.features = 'width=450,height=500';
document.cookie = 'session=opener';
window.addEventListener('message', e => {
  if (e.source !== window.popup) return;
  window.heard = e.data + ' from ' + e.origin;
  e.source.postMessage('welcome', e.origin);
});
</script>)html";

// The whole page is one button: a click anywhere posts to the opener; the answer closes it.
const char kPopupPage[] = R"html(<title>sign in</title><style>html,body,button{margin:0;
width:100%;height:100%;border:0}</style>
<button onclick="window.opener.postMessage('hello', '*')">sign in</button>
<script>
window.addEventListener('message', e => {
  if (e.source === window.opener && e.data === 'welcome') window.close();
});
</script>)html";

// The pointers are borrowed from GTK. After watch(), window turns null when the pop-up goes, but
// view and address do not, so they must not be used from then on.
struct Popup {
  GtkWindow* window = nullptr;
  WebKitWebView* view = nullptr;
  GtkEntry* address = nullptr;
};

// The opener's button clicked, and the pop-up window it opened, once shown.
Popup openPopup(WebKitWebView* opener = nullptr, const std::string& path = "/popup") {
  // A page just loaded may not be laid out yet: the click would miss the button.
  waitForScript("String(document.elementFromPoint(100, 20))", "[object HTMLButtonElement]", opener);
  // The point lies inside the button, which is 300 by 40 pixels from the page's corner. A real
  // click is needed, as the engine refuses a pop-up without a user gesture.
  click(100, 20, 1, opener);
  Popup popup;
  // The hosts of the off-screen views are windows with a web view in them too, so they have to be
  // left out.
  popup.window = waitForWindow([](GtkWindow* window) {
    return !quill::plugin::webkit::isOffscreenHost(window) &&
           !findAll(GTK_WIDGET(window), WEBKIT_TYPE_WEB_VIEW).empty();
  });
  // The window is null when none came; callers assert on it before they touch the other fields.
  if (popup.window == nullptr) return popup;
  popup.view = WEBKIT_WEB_VIEW(findAll(GTK_WIDGET(popup.window), WEBKIT_TYPE_WEB_VIEW).front());
  auto entries = findAll(GTK_WIDGET(popup.window), GTK_TYPE_ENTRY);
  popup.address = entries.empty() ? nullptr : GTK_ENTRY(entries.front());
  // The window shows at once, on its first blank document; then its page loads.
  waitForScript("location.pathname + ' ' + document.readyState", path + " complete", popup.view);
  return popup;
}

// A real click of the first button at (x, y) of an on-screen widget.
void clickAt(GtkWidget* widget, int x, int y) {
  // For widgets on screen, with coordinates relative to the widget. The opener is in an off-screen
  // host and gets its input through click() instead.
  quill::testing::XPointer pointer(widget);
  pointer.moveTo(x, y);
  pointer.click(1);
}

// Set to nullptr by GLib when `window` is finalized.
void watch(GtkWindow*& window) {
  // GLib keeps the address of the caller's own variable, hence the reference. The variable has to
  // stay in place until the window is gone, and the call has to come before whatever closes the
  // window.
  g_object_add_weak_pointer(G_OBJECT(window), reinterpret_cast<gpointer*>(&window));
}

GdkRectangle frameOf(GtkWindow* window) {
  GdkRectangle frame;
  // The extents include the window manager's title bar and borders, which the widget's own
  // allocation leaves out. The window must be realized by now.
  gdk_window_get_frame_extents(gtk_widget_get_window(GTK_WIDGET(window)), &frame);
  return frame;
}

GdkRectangle workArea() {
  GdkDisplay* display = gdk_display_get_default();
  GdkRectangle area;
  // The work area is that of the monitor the program's window is on, without panels and docks.
  gdk_monitor_get_workarea(
      gdk_display_get_monitor_at_window(display, gtk_widget_get_window(GTK_WIDGET(world().parent))),
      &area);
  return area;
}

class Popups : public ::testing::Test {
 protected:
  // Loading the opener again before each test puts window.target and window.features back to their
  // defaults, so a test's changes do not reach the next one.
  void SetUp() override {
    world().server.serve("/popup", Response(kPopupPage));
    world().server.serve("/next", Response("<title>next</title>next"));
    loadPage("/opener", kOpenerPage);
  }
  void setFeatures(const std::string& features) {
    // The button reads window.features when clicked, so this must come before openPopup(). The
    // text goes between single quotes and must not contain one.
    evaluate("window.features = '" + features + "'");
  }
  // The pop-up closed from its opener, and gone.
  void closeFromOpener(Popup& popup) {
    // Watched before the close is asked for, while the window is certain to exist. The script runs
    // in the shared opener, so a pop-up of another view cannot be closed this way.
    watch(popup.window);
    evaluate("window.popup.close()");
    EXPECT_TRUE(waitUntil([&] { return popup.window == nullptr; })) << "the pop-up stayed";
  }
};

TEST_F(Popups, RoundTripOpenerMessageAndCloseByThePage) {
  Popup popup = openPopup();
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  EXPECT_EQ(gtk_window_get_transient_for(popup.window), world().parent);
  // The title follows the page's load, so it is polled; g_strcmp0 accepts a window that has none
  // yet.
  EXPECT_TRUE(waitUntil([&] {
    return g_strcmp0(gtk_window_get_title(popup.window), "sign in") == 0;
  })) << "the window is not titled by its page";
  // One session: the opener's cookie is the pop-up's.
  EXPECT_EQ(evaluate("document.cookie", popup.view), "session=opener");
  EXPECT_EQ(evaluate("String(window.opener !== null)", popup.view), "true");

  // The click below makes the pop-up close itself, so the pointer has to be registered first.
  watch(popup.window);
  const GtkAllocation page = [&] {
    GtkAllocation a;
    gtk_widget_get_allocation(GTK_WIDGET(popup.view), &a);
    return a;
  }();
  // The click posts "hello"; the opener notes it and answers "welcome", on which the pop-up
  // closes. Its disappearance therefore shows that messages passed both ways.
  clickAt(GTK_WIDGET(popup.view), page.width / 2, page.height / 2);
  EXPECT_TRUE(waitUntil([&] { return popup.window == nullptr; }))
      << "the pop-up did not close itself";
  // The server's address with an empty path is its origin, the form in which the page's e.origin
  // gives it.
  EXPECT_TRUE(waitForScript("String(window.heard)", "hello from " + world().server.url("")));
  EXPECT_TRUE(waitForScript("String(window.popup.closed)", "true"));
  EXPECT_EQ(windowsLeft(), "");
}

struct GeometryCase {
  std::string name;
  std::string features;
  int pageWidth, pageHeight;  // what the page gets, 0 for "the work area's, less the address"
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class PopupGeometry : public Popups, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(PopupGeometry, SizedFromTheFeaturesCentredOnTheProgramWithinTheWorkArea) {
  const GeometryCase& c = GetParam();
  setFeatures(c.features);
  Popup popup = openPopup();
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  GtkWidget* view = GTK_WIDGET(popup.view);
  const GdkRectangle area = workArea();
  const int wantWidth = c.pageWidth > 0 ? c.pageWidth : area.width;
  // The window manager applies sizes in its own time, so the page's size is waited for rather than
  // read once.
  EXPECT_TRUE(waitUntil([&] { return gtk_widget_get_allocated_width(view) == wantWidth; }))
      << "width " << gtk_widget_get_allocated_width(view) << ", expected " << wantWidth;
  if (c.pageHeight > 0) {
    EXPECT_TRUE(waitUntil([&] { return gtk_widget_get_allocated_height(view) == c.pageHeight; }))
        << "height " << gtk_widget_get_allocated_height(view) << ", expected " << c.pageHeight;
  }
  const GdkRectangle shown = frameOf(popup.window);
  // Here the page's height depends on the address row and the title bar, so the whole frame is
  // measured against the work area instead.
  if (c.pageHeight <= 0) {
    EXPECT_EQ(shown.height, area.height);
  }
  GdkRectangle intersection;
  // The intersection equals the frame exactly when no part of the frame lies outside the work
  // area.
  gdk_rectangle_intersect(&shown, &area, &intersection);
  EXPECT_TRUE(gdk_rectangle_equal(&intersection, &shown)) << "outside the work area";
  // Centred on the program's window, unless that would put it past an edge of the work area.
  const GdkRectangle program = frameOf(world().parent);
  // A program window at x 440, 400 wide, with a pop-up 450 wide gives 440 + (400 - 450) / 2 = 415,
  // then kept inside the area. The clamp needs a pop-up no longer than the area, or its upper
  // bound would fall below the lower.
  auto centred = [](int around, int aroundLength, int length, int area, int areaLength) {
    return std::clamp(around + (aroundLength - length) / 2, area, area + areaLength - length);
  };
  // One pixel of play allows for rounding when the difference in lengths is odd.
  EXPECT_NEAR(shown.x, centred(program.x, program.width, shown.width, area.x, area.width), 1);
  EXPECT_NEAR(shown.y, centred(program.y, program.height, shown.height, area.y, area.height), 1);
  closeFromOpener(popup);
  EXPECT_EQ(windowsLeft(), "");
}

// The case names end up in the names of the tests, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PopupGeometry,
    ::testing::Values(
        GeometryCase{"asked", "width=450,height=500", 450, 500},
        GeometryCase{"noneAsked", "", webkit::browser_ui::kDefaultPopupWidth,
                     webkit::browser_ui::kDefaultPopupHeight},
        GeometryCase{"onlyHeightAsked", "height=300", webkit::browser_ui::kDefaultPopupWidth, 300},
        GeometryCase{"placeAskedIsNotTaken", "left=900,top=600,width=300,height=200", 300, 200},
        GeometryCase{"tooLargeIsClamped", "width=5000,height=5000", 0, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(Popups, ShowTheirAddressReadOnlyAndFollowItsChanges) {
  Popup popup = openPopup();
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  ASSERT_NE(popup.address, nullptr) << "no address";
  EXPECT_STREQ(gtk_entry_get_text(popup.address), world().server.url("/popup").c_str());
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(popup.address)));
  EXPECT_EQ(gtk_entry_get_icon_name(popup.address, GTK_ENTRY_ICON_PRIMARY), nullptr)
      << "a padlock on http";
  // The keys typed go to the page, not to the address.
  EXPECT_EQ(gtk_window_get_focus(popup.window), GTK_WIDGET(popup.view));

  evaluate("location = '/next'; 0", popup.view);
  EXPECT_TRUE(waitUntil([&] {
    return gtk_entry_get_text(popup.address) == world().server.url("/next");
  })) << gtk_entry_get_text(popup.address);
  // The address can change before the new document has been read. Waiting for its title makes sure
  // that pushState() runs in /next and not in the page being left.
  ASSERT_TRUE(waitForScript("document.title", "next", popup.view));
  // pushState() changes the address without loading anything, so an entry updated by loads alone
  // would keep the old text.
  evaluate("history.pushState(null, '', '/next/step'); 0", popup.view);
  EXPECT_TRUE(waitUntil([&] {
    return gtk_entry_get_text(popup.address) == world().server.url("/next/step");
  })) << gtk_entry_get_text(popup.address);
  closeFromOpener(popup);
}

TEST(PopupPadlock, OnlyForHttpsWithACertificateTheEngineAccepted) {
  const auto none = GTlsCertificateFlags(0);
  struct Case {
    const char* uri;
    bool tlsKnown;
    GTlsCertificateFlags errors;
    bool padlock;
  };
  // The scheme is matched whatever its case. Empty error flags are not enough by themselves: with
  // tlsKnown false there was no certificate to find errors in. A null address is allowed and gets
  // no padlock.
  const Case cases[] = {
      {"https://accounts.example/sign-in", true, none, true},
      {"HTTPS://accounts.example/", true, none, true},
      {"https://accounts.example/", false, none, false},  // no certificate
      {"https://accounts.example/", true, G_TLS_CERTIFICATE_UNKNOWN_CA, false},
      {"https://accounts.example/", true, G_TLS_CERTIFICATE_EXPIRED, false},
      {"http://accounts.example/", true, none, false},
      {"about:blank", false, none, false},
      {"", false, none, false},
      {nullptr, false, none, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(showsPadlock(c.uri, c.tlsKnown, c.errors), c.padlock)
        << (c.uri ? c.uri : "(none)") << " errors " << c.errors;
  EXPECT_STREQ(kPadlockIcon, "channel-secure-symbolic");
}

TEST(PopupPlace, CentredOnTheOpenerWithinItsMonitorsWorkArea) {
  struct Case {
    const char* name;
    GdkRectangle page;
    GdkRectangle opener, area;
    GdkRectangle expected;
  };
  const GdkRectangle screen{0, 0, 1280, 1024};
  // The middle of this window, (640, 512), is also the middle of the screen above, so a pop-up
  // centred on it is centred on both.
  const GdkRectangle program{440, 162, 400, 700};
  // A width or height of 100 counts as not asked for and becomes 800 or 600, while 101 is taken as
  // it is. In "belowTheArea" the centred top would be 700 + (700 - 630) / 2 = 735, and is moved up
  // to 1024 - 630 = 394 to fit. An empty area means no limits, so the centred place is used
  // unchanged.
  const Case cases[] = {
      {"fits", {0, 0, 300, 200}, program, screen, {490, 397, 300, 230}},
      {"noSize", {0, 0, 100, 100}, program, screen, {240, 197, 800, 630}},
      {"noWidth", {0, 0, 100, 300}, program, screen, {240, 347, 800, 330}},
      {"smallestAsked", {0, 0, 101, 101}, program, screen, {589, 446, 101, 131}},
      {"leftOfTheArea", {0, 0, 600, 400}, {0, 100, 400, 700}, screen, {0, 235, 600, 430}},
      {"belowTheArea", {0, 0, 300, 600}, {900, 700, 400, 700}, screen, {950, 394, 300, 630}},
      {"tooLarge", {0, 0, 5000, 5000}, program, screen, {0, 0, 1280, 1024}},
      // The second monitor, right of the first, with a panel along its top.
      {"secondMonitor",
       {0, 0, 600, 300},
       {1300, 40, 400, 700},
       {1280, 32, 1280, 992},
       {1280, 225, 600, 330}},
      {"noMonitorKnown", {0, 0, 300, 200}, program, {0, 0, 0, 0}, {490, 397, 300, 230}},
  };
  for (const Case& c : cases) {
    // The 30 is height needed besides the page's. For "fits" the window is 200 + 30 = 230 high,
    // its left edge 440 + (400 - 300) / 2 = 490 and its top 162 + (700 - 230) / 2 = 397.
    const GdkRectangle got = placePopup(c.page, 30, c.opener, c.area);
    EXPECT_TRUE(gdk_rectangle_equal(&got, &c.expected))
        << c.name << ": " << got.x << "," << got.y << " " << got.width << "x" << got.height;
  }
}

// A load that has not committed yet (a slow server, a redirect) does not put its address there:
// the page shown is still the one before.
TEST_F(Popups, AnAddressOnlyShowsOnceItsPageDoes) {
  Response held;
  // The server keeps this answer back, so the load starts but does not commit while the test
  // looks.
  held.held = true;
  world().server.serve("/slow", held);
  Popup popup = openPopup();
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  evaluate("location = '/slow'; 0", popup.view);
  // Without this wait the address could be checked before the load had begun, and would be the old
  // one whatever the program did.
  EXPECT_TRUE(waitUntil([&] { return webkit_web_view_is_loading(popup.view); }))
      << "the load did not start";
  EXPECT_STREQ(gtk_entry_get_text(popup.address), world().server.url("/popup").c_str());
  closeFromOpener(popup);
}

// A pop-up's own window.open() gets a pop-up too, transient for the first; both go together.
TEST_F(Popups, OfAPopUpAreItsOwn) {
  world().server.serve("/opens-another", Response(R"html(<style>html,body,button{margin:0;
width:100%;height:100%;border:0}</style>
<button onclick="window.inner = window.open('/popup', 'inner', 'width=300,height=200')">open</button>)html"));
  // The path given to openPopup() must match this target, since it waits for the pop-up's page by
  // its path.
  evaluate("window.target = '/opens-another'");
  Popup outer = openPopup(nullptr, "/opens-another");
  ASSERT_NE(outer.window, nullptr) << "no pop-up window";
  GtkAllocation page;
  gtk_widget_get_allocation(GTK_WIDGET(outer.view), &page);
  clickAt(GTK_WIDGET(outer.view), page.width / 2, page.height / 2);
  // Found by its parent: looking for a window with a web view, as openPopup() does, could return
  // the outer pop-up again.
  GtkWindow* inner = waitForWindow(
      [&](GtkWindow* window) { return gtk_window_get_transient_for(window) == outer.window; });
  ASSERT_NE(inner, nullptr) << "the pop-up's own pop-up did not open";
  watch(inner);
  // The opener closes the outer pop-up alone; the inner one has to go because its own opener went.
  closeFromOpener(outer);
  EXPECT_TRUE(waitUntil([&] { return inner == nullptr; })) << "the inner pop-up stayed";
  EXPECT_EQ(windowsLeft(), "");
}

// A sign-in script opens its window blank, in the click, and sends it to its page later.
TEST_F(Popups, OpenedBlankThenSentToItsPage) {
  evaluate("window.target = ''");
  // An empty target opens about:blank, whose location.pathname is "blank"; that is the path
  // openPopup() waits for.
  Popup popup = openPopup(nullptr, "blank");
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  EXPECT_STREQ(gtk_entry_get_text(popup.address), "about:blank");
  // The opener steers the pop-up through the handle it kept from window.open(), so the same window
  // and view must go on to show the page.
  evaluate("window.popup.location = '/popup'; 0");
  EXPECT_TRUE(waitForScript("location.pathname", "/popup", popup.view));
  EXPECT_TRUE(waitUntil([&] {
    return gtk_entry_get_text(popup.address) == world().server.url("/popup");
  })) << gtk_entry_get_text(popup.address);
  closeFromOpener(popup);
}

TEST_F(Popups, WithoutAUserGestureAreBlocked) {
  loadPage("/opens-at-load", "<script>window.opened = String(window.open('/popup'))</script>");
  // The call at load had no click behind it, so window.open() returned null, which String() turns
  // into "null".
  EXPECT_EQ(evaluate("window.opened"), "null");
  EXPECT_EQ(windowsLeft(), "");
}

TEST_F(Popups, TheUsersCloseButtonClosesIt) {
  Popup popup = openPopup();
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  watch(popup.window);
  gtk_window_close(popup.window);  // what the window manager's close button asks
  EXPECT_TRUE(waitUntil([&] { return popup.window == nullptr; })) << "the pop-up stayed";
  // The opener's script has to learn of it too: sign-in pages commonly poll this property to
  // notice that the user gave up.
  EXPECT_TRUE(waitForScript("String(window.popup.closed)", "true"));
}

TEST_F(Popups, GoWithTheirOpener) {
  // This test destroys its opener, so it makes a view of its own; the one in world() is shared
  // with the other tests.
  GtkWidget* offscreen = quill::plugin::webkit::offscreenHostNew();
  WebKitWebView* opener = WEBKIT_WEB_VIEW(
      webkit_web_view_new_with_settings(webkit_web_view_get_settings(world().view)));
  gtk_widget_set_size_request(GTK_WIDGET(opener), 400, 700);
  gtk_container_add(GTK_CONTAINER(offscreen), GTK_WIDGET(opener));
  gtk_widget_show_all(offscreen);
  // Installed on this view separately, with the program's window as parent, before its page is
  // loaded and can ask for a pop-up.
  webkit::installBrowserUi(opener, world().parent);
  webkit_web_view_load_uri(opener, world().server.url("/opener").c_str());
  ASSERT_TRUE(waitForScript("document.readyState", "complete", opener));

  Popup popup = openPopup(opener);
  ASSERT_NE(popup.window, nullptr) << "no pop-up window";
  watch(popup.window);
  // Destroying the host destroys the view inside it. The pop-up is a separate top-level window, so
  // GTK's containment does not take it along; it has to be closed when its opener goes.
  gtk_widget_destroy(offscreen);
  EXPECT_TRUE(waitUntil([&] { return popup.window == nullptr; })) << "the pop-up outlived it";
  EXPECT_EQ(windowsLeft(), "");
}

}  // namespace
}  // namespace quill::plugin::testing
