/*
 * Runs browser UI tests against a live WebKit view inside a throwaway desktop environment. While
 * the program loads, a temporary home and a private session bus are put into the process
 * environment; the first call of world() then builds the parent window and the offscreen view that
 * the tests share. Pages come from the world's own server, and scripts run in the view report the
 * results. Input is either synthetic GTK events sent straight to a widget or real X input. The
 * waiting helpers poll through waitUntil, and the widgets they return are borrowed, not owned by
 * the caller.
 */
#include "tests/plugin/webkit/browser_ui/harness.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/browser_ui.h"
#include "plugin/webkit/browser_ui/media_permissions.h"
#include "plugin/webkit/browser_ui/notification_permissions.h"
#include "plugin/webkit/browser_ui/spelling.h"
#include "plugin/webkit/offscreen_host.h"
#include "tests/support/wait.h"
#include "tests/support/x_pointer.h"

// Last: X11's macros (None, Bool) clash with the names above.
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace quill::plugin::testing {
namespace {

// A dbus-daemon of the test's own, without services to start: the tests' stand-ins for desktop
// services own their names on it. It ends once this process has: GDBus ends a process whose session
// bus goes away, so the bus must outlive every thread of it. A shell waits for the end of the pipe
// this process holds, then stops the daemon.
void startSessionBus(const std::string& root) {
  const std::string config = root + "/session-bus.conf";
  std::ofstream(config) << "<busconfig><type>session</type><listen>unix:path=" << root
                        << "/session-bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                        << "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                        << "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>";
  // With sh -c, the first argument after the script becomes $0, so the config path reaches the
  // daemon as one quoted word and is never parsed as shell code.
  const char* argv[] = {"sh", "-c",
                        "dbus-daemon --config-file=\"$0\" --nofork --print-address=1 & "
                        "read -r _; kill $!",
                        config.c_str(), nullptr};
  // untilExit is the write end of the shell's standard input. It is not closed here: the kernel
  // closes it when this process ends, read then returns, and kill stops the daemon.
  int untilExit = -1, out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, const_cast<char**>(argv), nullptr, G_SPAWN_SEARCH_PATH,
                                nullptr, nullptr, nullptr, &untilExit, &out, nullptr, &error))
    throw std::runtime_error(std::string("no session bus: ") + error->message);
  std::string address;
  // The daemon prints its address as one line, so reading stops at the newline; waiting for end of
  // file would block for as long as the daemon runs.
  char c = 0;
  while (read(out, &c, 1) == 1 && c != '\n') address += c;
  close(out);
  if (address.empty()) throw std::runtime_error("no session bus: dbus-daemon said nothing");
  g_setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), TRUE);
}

// GLib reads HOME and the XDG folders once, and GTK starts before any test, so the test's own
// folders are set while the program is still being loaded.
TestHome makeTestHome() {
  // g_mkdtemp replaces the X's in this buffer, so the paths below must be built after the call.
  char pattern[] = "/tmp/quill-browser-ui-XXXXXX";
  if (g_mkdtemp(pattern) == nullptr) throw std::runtime_error("no temp folder");
  TestHome home{pattern, std::string(pattern) + "/Saved Files",
                std::string(pattern) + "/data/quill/notification-permissions",
                std::string(pattern) + "/data/quill/media-permissions"};
  // Only these three folders are made here; the download folder and the folders of the permission
  // files are just paths so far.
  for (const char* sub : {"/config", "/data", "/cache"}) g_mkdir((home.root + sub).c_str(), 0700);
  g_setenv("HOME", home.root.c_str(), TRUE);
  g_setenv("XDG_CONFIG_HOME", (home.root + "/config").c_str(), TRUE);
  g_setenv("XDG_DATA_HOME", (home.root + "/data").c_str(), TRUE);
  g_setenv("XDG_CACHE_HOME", (home.root + "/cache").c_str(), TRUE);
  // Keeps GTK from starting its accessibility bridge, for which the private bus has no service.
  g_setenv("NO_AT_BRIDGE", "1", TRUE);
  // Needs the config folder made above and XDG_CONFIG_HOME already set: it writes a file there and
  // has GLib read it again.
  home.setDownloadFolder(home.downloads);
  startSessionBus(home.root);
  return home;
}

// Built before main and destroyed at normal exit, which deletes the folder. Static initializers in
// other source files must not use it, as the order between files is not defined.
const TestHome kHome = makeTestHome();

// Calls world(), so makeWorld must not cause a load to finish before it returns: the static in
// world() would still be under construction.
void onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  ++world().finishedLoads;
  const char* uri = webkit_web_view_get_uri(world().view);
  world().lastFinished = uri != nullptr ? uri : "";
}

// The parent's default size and the view's requested size are both 400 by 700, though the view
// lives in a separate offscreen host and the parent shows only a drawing area.
World* makeWorld() {
  auto* w = new World{};
  w->parent = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
  gtk_window_set_default_size(w->parent, 400, 700);
  gtk_window_move(w->parent, 100, 50);
  w->content = gtk_drawing_area_new();
  gtk_container_add(GTK_CONTAINER(w->parent), w->content);
  gtk_widget_show_all(GTK_WIDGET(w->parent));

  w->offscreen = quill::plugin::webkit::offscreenHostNew();
  // As the program's profile has it: downloads and uploads must work from the sandbox.
  webkit_web_context_set_sandbox_enabled(webkit_web_context_get_default(), TRUE);
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_hardware_acceleration_policy(settings,
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  w->view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_settings(settings));
  // The view holds its own reference to the settings, so the one from webkit_settings_new is given
  // up.
  g_object_unref(settings);
  gtk_widget_set_size_request(GTK_WIDGET(w->view), 400, 700);
  gtk_container_add(GTK_CONTAINER(w->offscreen), GTK_WIDGET(w->view));
  gtk_widget_show_all(w->offscreen);
  g_signal_connect(w->view, "load-changed", G_CALLBACK(onLoadChanged), nullptr);
  // The permission files lie inside the test home, so answers remembered by a test stay out of the
  // user's own data and go away with the folder.
  webkit::browser_ui::enableSpellChecking(webkit_web_view_get_context(w->view));
  webkit::browser_ui::rememberNotificationPermissions(webkit_web_view_get_context(w->view),
                                                      kHome.notificationPermissions);
  webkit::browser_ui::rememberMediaPermissions(webkit_web_view_get_context(w->view),
                                               kHome.mediaPermissions);
  webkit::installBrowserUi(w->view, w->parent);
  return w;
}

}  // namespace

// The overload with an error code reports a failed removal instead of throwing, which would end
// the process from inside a destructor.
TestHome::~TestHome() {
  std::error_code ignored;  // nothing to report once the tests are over
  std::filesystem::remove_all(root, ignored);
}

// The temporary stream is closed at the end of its statement, so the file is complete when GLib
// reads it again. The quotes let the path hold a space, as in "Saved Files".
void TestHome::setDownloadFolder(const std::string& folder) const {
  std::ofstream(root + "/config/user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"" << folder << "\"\n";
  g_reload_user_special_dirs_cache();
}

const TestHome& testHome() { return kHome; }

// Takes seconds and passes on whole milliseconds: 0.25 becomes 250, and anything below one
// millisecond is dropped.
bool waitUntil(const std::function<bool()>& done, double seconds) {
  return quill::testing::waitFor(
      done, std::chrono::milliseconds(static_cast<std::int64_t>(seconds * 1000)));
}

// The first call builds the windows and the view, so GTK must be initialized by then; later calls
// return the same world.
World& world() {
  // Kept for the whole run: the engine's processes end with the test process.
  static World* w = makeWorld();
  return *w;
}

// The capture view's window, which stays for the whole run as the parent does.
GtkWidget* captureWindow = nullptr;

// The view is built once, on the web context of the world's view, so the permission stores set up
// there serve it too. The mock devices setting gives pages capture devices without real hardware.
// Showing the window stands outside the static initializer because endCapture hides it and each
// call must bring it back.
WebKitWebView* captureView() {
  static WebKitWebView* const view = [] {
    captureWindow = quill::plugin::webkit::offscreenHostNew();
    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_hardware_acceleration_policy(settings,
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_mock_capture_devices(settings, TRUE);
    // Built by property because the short constructors take either a context or settings, not
    // both.
    auto* v = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context",
                                           webkit_web_view_get_context(world().view), "settings",
                                           settings, nullptr));
    g_object_unref(settings);
    gtk_widget_set_size_request(GTK_WIDGET(v), 400, 300);
    gtk_container_add(GTK_CONTAINER(captureWindow), GTK_WIDGET(v));
    webkit::installBrowserUi(v, world().parent);
    return v;
  }();
  gtk_widget_show_all(captureWindow);
  return view;
}

// Gives the offscreen window a synthetic focus-in event, since no window manager will focus it.
// captureView() must come first: it sets captureWindow and shows it, which gives it the GdkWindow
// used below.
void focusCaptureView() {
  WebKitWebView* view = captureView();
  gtk_widget_grab_focus(GTK_WIDGET(view));
  glib::GdkEventPtr event(gdk_event_new(GDK_FOCUS_CHANGE));
  // Freeing the event drops a reference to its window, so the event needs one of its own.
  event->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(captureWindow)));
  event->focus_change.send_event = TRUE;
  event->focus_change.in = TRUE;
  gtk_widget_event(captureWindow, event.get());
}

// Only hides the window, and does nothing if captureView() was never called; the view and its page
// are kept for the next call.
void endCapture() {
  if (captureWindow != nullptr) gtk_widget_hide(captureWindow);
}

// Loads a page in the world's view and returns once it has finished, or throws. lastFinished can
// still hold this URL from an earlier load of the same path, so the wait also asks that the view
// is no longer loading.
void loadPage(const std::string& path, const std::string& html) {
  World& w = world();
  w.server.serve(path, Response{html});
  const std::string url = w.server.url(path);
  webkit_web_view_load_uri(w.view, url.c_str());
  // A load the test left running may finish first.
  if (!waitUntil([&] { return w.lastFinished == url && !webkit_web_view_is_loading(w.view); }))
    throw std::runtime_error("page did not load: " + path);
}

// For a view that the world's load handler does not follow: a handler for this one load is
// connected before the load starts, so its end cannot be missed.
void loadPage(WebKitWebView* view, PageServer& server, const std::string& path,
              const std::string& html) {
  server.serve(path, Response{html});
  const std::string url = server.url(path);
  struct Finished {
    std::string url;
    bool done = false;
  } finished{url};
  const gulong handler = g_signal_connect(
      view, "load-changed",
      G_CALLBACK(+[](WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
        auto* finished = static_cast<Finished*>(data);
        const char* uri = webkit_web_view_get_uri(view);
        if (event == WEBKIT_LOAD_FINISHED && uri != nullptr && finished->url == uri)
          finished->done = true;
      }),
      &finished);
  webkit_web_view_load_uri(view, url.c_str());
  const bool loaded = waitUntil([&] { return finished.done; });
  // The handler points at a local variable, so it is disconnected before either way out, the throw
  // included.
  g_signal_handler_disconnect(view, handler);
  if (!loaded) throw std::runtime_error("page did not load: " + url);
}

// Turns the asynchronous call into a blocking one by waiting until the callback has filled
// outcome. A null view means the world's view. A script that fails throws here with the engine's
// message.
std::string evaluate(const std::string& script, WebKitWebView* view) {
  struct Outcome {
    bool done = false;
    std::string value, error;
  } outcome;
  webkit_web_view_evaluate_javascript(
      view != nullptr ? view : world().view, script.c_str(), -1, nullptr, nullptr, nullptr,
      [](GObject* view, GAsyncResult* result, gpointer data) {
        auto* out = static_cast<Outcome*>(data);
        GError* error = nullptr;
        JSCValue* value =
            webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
        if (value == nullptr) {
          out->error = error->message;
          g_error_free(error);
        } else {
          // Plain objects come back as JSON, everything else as JavaScript's own string
          // conversion: {a: 1} gives {"a":1}, [1, 2] gives 1,2 and undefined gives the word
          // undefined.
          char* text = jsc_value_is_object(value) && !jsc_value_is_array(value)
                           ? jsc_value_to_json(value, 0)
                           : jsc_value_to_string(value);
          out->value = text != nullptr ? text : "";
          g_free(text);
          g_object_unref(value);
        }
        out->done = true;
      },
      &outcome);
  if (!waitUntil([&] { return outcome.done; })) throw std::runtime_error("no answer: " + script);
  if (!outcome.error.empty()) throw std::runtime_error(script + ": " + outcome.error);
  return outcome.value;
}

// Evaluates the script again at each poll, so it should have no side effects. It must also not
// throw while the page is still getting ready, because an exception from evaluate ends the wait at
// once.
bool waitForScript(const std::string& script, const std::string& expected, WebKitWebView* view) {
  std::string last;
  bool met = waitUntil([&] { return (last = evaluate(script, view)) == expected; });
  if (!met) ADD_FAILURE() << script << " is " << last << ", expected " << expected;
  return met;
}

// Sends motion, press and release straight to the view's widget, in its own coordinates and
// without moving the X pointer. The view must be realized, as the events need its GdkWindow.
void click(double x, double y, guint button, WebKitWebView* target) {
  GtkWidget* view = GTK_WIDGET(target != nullptr ? target : world().view);
  GdkWindow* window = gtk_widget_get_window(view);
  GdkDevice* pointer =
      gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default()));
  for (GdkEventType type : {GDK_MOTION_NOTIFY, GDK_BUTTON_PRESS, GDK_BUTTON_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    gdk_event_set_device(event, pointer);
    if (type == GDK_MOTION_NOTIFY) {
      event->motion.window = GDK_WINDOW(g_object_ref(window));
      event->motion.time = GDK_CURRENT_TIME;
      event->motion.x = x;
      event->motion.y = y;
    } else {
      event->button.window = GDK_WINDOW(g_object_ref(window));
      event->button.time = GDK_CURRENT_TIME;
      event->button.x = x;
      event->button.y = y;
      event->button.button = button;
      // A release carries the state from just before it, with the button still down. Any button
      // but 1 gets the mask of button 3, so pass only 1 or 3.
      if (type == GDK_BUTTON_RELEASE)
        event->button.state = button == 1 ? GDK_BUTTON1_MASK : GDK_BUTTON3_MASK;
    }
    gtk_widget_event(view, event);
    gdk_event_free(event);
  }
}

// Waits until `window` has been through the layout and paint of one more frame: whatever was
// shown, resized or moved before is then where it is drawn.
void waitForFrame(GtkWidget* window) {
  // A widget that is not realized may have no frame clock; there is then no frame to wait for.
  GdkFrameClock* clock = gtk_widget_get_frame_clock(window);
  if (clock == nullptr) return;
  bool painted = false;
  gulong id = g_signal_connect_swapped(
      clock, "after-paint", G_CALLBACK(+[](bool* painted) { *painted = true; }), &painted);
  // An idle window may paint nothing by itself, so the phase is requested, after the handler is
  // connected.
  gdk_frame_clock_request_phase(clock, GDK_FRAME_CLOCK_PHASE_AFTER_PAINT);
  waitUntil([&] { return painted; });
  g_signal_handler_disconnect(clock, id);
}

// Clicks the middle of a widget with the X pointer; 80 by 30 gives (40, 15). False means the
// widget never showed or never took the hover state. True means the click was sent, not that its
// handler has run.
bool xClick(GtkWidget* widget) {
  GtkAllocation box;
  const bool shown = waitUntil([&] {
    gtk_widget_get_allocation(widget, &box);
    // The mapped check comes first because an unrealized widget may have no GdkWindow to ask
    // about. A width of 1 is what GTK reports before the first layout.
    return gtk_widget_get_mapped(widget) && gdk_window_is_viewable(gtk_widget_get_window(widget)) &&
           box.width > 1;
  });
  if (!shown) return false;
  waitForFrame(gtk_widget_get_toplevel(widget));
  quill::testing::XPointer pointer(widget);
  pointer.moveTo(box.width / 2, box.height / 2);
  // A button takes a click only once the pointer has entered it.
  if (!waitUntil(
          [&] { return (gtk_widget_get_state_flags(widget) & GTK_STATE_FLAG_PRELIGHT) != 0; }))
    return false;
  pointer.click(1);
  return true;
}

namespace {

// Blocks until xdotool ends and throws if it cannot start or exits with an error. The argv entries
// point into arguments, which outlives the call.
void xdotool(const std::vector<std::string>& arguments) {
  std::vector<const char*> argv{"xdotool"};
  for (const auto& argument : arguments) argv.push_back(argument.c_str());
  argv.push_back(nullptr);
  gint status = 1;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv.data()), nullptr, G_SPAWN_SEARCH_PATH,
                    nullptr, nullptr, nullptr, nullptr, &status, &error) ||
      !g_spawn_check_wait_status(status, &error)) {
    const std::string why = error != nullptr ? error->message : "failed";
    g_clear_error(&error);
    throw std::runtime_error("xdotool: " + why);
  }
}

}  // namespace

// The key goes to the window that has the X focus. GTK handles it only when the main loop next
// runs, so follow this with a wait.
void pressKey(const std::string& key) { xdotool({"key", key}); }

// Compares the whole primary text; the secondary text is not looked at.
GtkWindow* waitForMessageDialog(const std::string& text) {
  return waitForWindow([&](GtkWindow* window) {
    if (!GTK_IS_MESSAGE_DIALOG(window)) return false;
    gchar* shown = nullptr;
    g_object_get(window, "text", &shown, nullptr);
    const bool match = shown != nullptr && text == shown;
    g_free(shown);
    return match;
  });
}

// waitForWindow checks only the visible flag, so being mapped is asked for here as well.
GtkWindow* waitForDownloadStrip() {
  return waitForWindow([](GtkWindow* window) {
    return std::string(gtk_widget_get_name(GTK_WIDGET(window))) == "download-strip" &&
           gtk_widget_get_mapped(GTK_WIDGET(window));
  });
}

// gtk_button_clicked runs the handlers before it returns, and the loop ends only when no visible
// Dismiss button is left. A row must therefore be removed or hidden by its own click. Without any
// strip this does nothing.
void dismissDownloadRows() {
  // A dismissed row takes its buttons with it: look again after each.
  auto nextDismiss = []() -> GtkWidget* {
    GtkWidget* found = nullptr;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it != nullptr && found == nullptr; it = it->next) {
      if (std::string(gtk_widget_get_name(GTK_WIDGET(it->data))) != "download-strip") continue;
      for (GtkWidget* button : findAll(GTK_WIDGET(it->data), GTK_TYPE_BUTTON))
        if (found == nullptr && gtk_widget_get_visible(button) &&
            std::string(gtk_button_get_label(GTK_BUTTON(button))) == "Dismiss")
          found = button;
    }
    g_list_free(all);
    return found;
  };
  while (GtkWidget* button = nextDismiss()) gtk_button_clicked(GTK_BUTTON(button));
}

// Returns the first visible toplevel that match accepts, or null when the time runs out. match may
// run many times on the same window, and must not destroy windows: the list holds no references to
// them.
GtkWindow* waitForWindow(const std::function<bool(GtkWindow*)>& match) {
  GtkWindow* found = nullptr;
  waitUntil([&] {
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it != nullptr && found == nullptr; it = it->next) {
      auto* window = GTK_WINDOW(it->data);
      if (gtk_widget_get_visible(GTK_WIDGET(window)) && match(window)) found = window;
    }
    g_list_free(all);
    return found != nullptr;
  });
  return found;
}

// GTK puts a GtkMenu inside a popup toplevel of its own, so the menu is found as the child of a
// visible window.
GtkMenu* waitForMenu() {
  GtkWindow* popup = waitForWindow([](GtkWindow* window) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
    return child != nullptr && GTK_IS_MENU(child);
  });
  return popup != nullptr ? GTK_MENU(gtk_bin_get_child(GTK_BIN(popup))) : nullptr;
}

// Gives closing windows time to go, then names those that stay by window type and child type, such
// as GtkFileChooserDialog/GtkBox. An empty string means none is left. The parent, the capture
// window and offscreen hosts are not counted.
std::string windowsLeft() {
  auto list = [] {
    std::string names;
    GList* all = gtk_window_list_toplevels();
    for (GList* it = all; it != nullptr; it = it->next) {
      GtkWidget* window = GTK_WIDGET(it->data);
      GtkWidget* child = gtk_bin_get_child(GTK_BIN(window));
      // Our menus count until destroyed: one merely hidden is leaked. (WebKit keeps a hidden
      // menu of its own, attached elsewhere.)
      bool menu = child != nullptr && GTK_IS_MENU(child) &&
                  gtk_menu_get_attach_widget(GTK_MENU(child)) == GTK_WIDGET(world().parent);
      if (window == GTK_WIDGET(world().parent) || window == captureWindow ||
          quill::plugin::webkit::isOffscreenHost(window) ||
          (!gtk_widget_get_mapped(window) && !menu))
        continue;
      names += std::string(names.empty() ? "" : " ") + G_OBJECT_TYPE_NAME(window) +
               (child != nullptr ? std::string("/") + G_OBJECT_TYPE_NAME(child) : "");
    }
    g_list_free(all);
    return names;
  };
  std::string names;
  waitUntil([&] { return (names = list()).empty(); });
  return names;
}

// Lists the widget itself first, then its children depth first, so at(0) is the outermost or
// earliest match. Subclasses match too: asking for buttons also gives toggle buttons. Internal
// children of a container are not visited.
std::vector<GtkWidget*> findAll(GtkWidget* widget, GType type) {
  std::vector<GtkWidget*> found;
  if (G_TYPE_CHECK_INSTANCE_TYPE(widget, type)) found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* it = children; it != nullptr; it = it->next) {
      auto below = findAll(GTK_WIDGET(it->data), type);
      found.insert(found.end(), below.begin(), below.end());
    }
    g_list_free(children);
  }
  return found;
}

// Keeps the menu's order and writes a separator as "-", so a test can compare the whole layout at
// once. Separators are checked first because they are menu items too.
std::vector<std::string> itemLabels(GtkMenu* menu) {
  std::vector<std::string> labels;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* it = items; it != nullptr; it = it->next) {
    if (GTK_IS_SEPARATOR_MENU_ITEM(it->data)) {
      labels.push_back("-");
      continue;
    }
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(it->data));
    labels.push_back(label != nullptr ? label : "");
  }
  g_list_free(items);
  return labels;
}

// The first item with exactly this label, or null. A mnemonic underscore is part of the label, so
// "_Copy" does not match "Copy".
GtkMenuItem* itemLabelled(GtkMenu* menu, const std::string& label) {
  GtkMenuItem* found = nullptr;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  for (GList* it = items; it != nullptr && found == nullptr; it = it->next) {
    const char* text = gtk_menu_item_get_label(GTK_MENU_ITEM(it->data));
    if (!GTK_IS_SEPARATOR_MENU_ITEM(it->data) && text != nullptr && label == text)
      found = GTK_MENU_ITEM(it->data);
  }
  g_list_free(items);
  return found;
}

// Any menu still visible from before could be returned instead, so close it first. Null means no
// menu came up.
GtkMenu* contextMenuAt(double x, double y) {
  click(x, y, 3);
  return waitForMenu();
}

// The ASSERT macros need a void function and leave only this one: after a failure here the calling
// test goes on.
void choose(GtkMenu* menu, const std::string& label) {
  ASSERT_NE(menu, nullptr) << label;
  GtkMenuItem* item = itemLabelled(menu, label);
  ASSERT_NE(item, nullptr) << label;
  ASSERT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(item))) << label;
  // TRUE also closes the menu shell once the item is activated.
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(item), TRUE);
}

// Buttons without a text label are skipped; null means no button has exactly this label.
GtkWidget* buttonLabelled(GtkWindow* dialog, const std::string& label) {
  for (GtkWidget* button : findAll(GTK_WIDGET(dialog), GTK_TYPE_BUTTON))
    if (const char* text = gtk_button_get_label(GTK_BUTTON(button)); text && label == text)
      return button;
  return nullptr;
}

}  // namespace quill::plugin::testing
