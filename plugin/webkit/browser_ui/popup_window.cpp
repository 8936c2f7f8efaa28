// A page's window.open() as a real window: a second view related to its opener (one session, one
// web process, window.opener and postMessage both ways), on screen in a window of its own,
// transient for the window it was opened from, with the page's address above it.
#include <memory>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/parts.h"
#include "plugin/webkit/browser_ui/popup_address.h"
#include "plugin/webkit/browser_ui/popup_geometry.h"
#include "plugin/webkit/browser_ui/widget_state.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// The window the pop-up was opened from, as the user sees it (its frame where it has one).
GdkRectangle frameOf(GtkWindow* window) {
  GdkRectangle frame{0, 0, 0, 0};
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  if (shown != nullptr) {
    gdk_window_get_frame_extents(shown, &frame);
  } else {
    gtk_window_get_position(window, &frame.x, &frame.y);
    gtk_window_get_size(window, &frame.width, &frame.height);
  }
  return frame;
}

GdkRectangle workAreaOf(GtkWindow* window) {
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  GdkWindow* shown = gtk_widget_get_window(GTK_WIDGET(window));
  GdkMonitor* monitor = shown != nullptr ? gdk_display_get_monitor_at_window(display, shown)
                                         : gdk_display_get_primary_monitor(display);
  if (monitor == nullptr && gdk_display_get_n_monitors(display) > 0)
    monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};  // none known: the pop-up is only centred
  if (monitor != nullptr) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The size of the opener's page when the pop-up was opened. The engine gives it for each side that
// the page did not ask (the opener's window, which is its off-screen one).
struct OpenerPage {
  int width, height;
};

// The page is ready: the window takes the size its opener asked for, within the work area.
void onReadyToShow(WebKitWebView* view, gpointer openerPage) {
  GtkWindow* window = GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view)));
  GtkWindow* opener = gtk_window_get_transient_for(window);
  GdkRectangle page;
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &page);
  const auto* unasked = static_cast<const OpenerPage*>(openerPage);
  if (page.width == unasked->width) page.width = 0;
  if (page.height == unasked->height) page.height = 0;
  int barHeight = 0;
  GList* rows = gtk_container_get_children(GTK_CONTAINER(gtk_bin_get_child(GTK_BIN(window))));
  gtk_widget_get_preferred_height(GTK_WIDGET(rows->data), nullptr, &barHeight);  // the address
  g_list_free(rows);
  const GdkRectangle placed = placePopup(page, barHeight, frameOf(opener), workAreaOf(opener));
  gtk_window_set_default_size(window, placed.width, placed.height);
  gtk_window_move(window, placed.x, placed.y);
  gtk_widget_show_all(GTK_WIDGET(window));
  gtk_widget_grab_focus(GTK_WIDGET(view));
  gtk_window_present(window);
}

void onTitle(WebKitWebView* view, GParamSpec*, gpointer window) {
  const char* title = webkit_web_view_get_title(view);
  if (title == nullptr || *title == '\0') title = webkit_web_view_get_uri(view);
  gtk_window_set_title(GTK_WINDOW(window), title != nullptr ? title : "");
}

// On screen the engine shows its own menus and dialogs; what it would do wrong by itself stays
// ours. Links to other sites stay in the pop-up: a sign-in moves between its provider's sites.
struct PopupUi {
  PopupUi(WebKitWebView* view, GtkWindow* window)
      : newWindow(view, window), downloads(view, window), permissions(view, window) {}

  NewWindow newWindow;
  Downloads downloads;
  Permissions permissions;
};

}  // namespace

WebKitWebView* openPopup(WebKitWebView* opener, GtkWindow* parent) {
  // The opener's settings, but content of its own: the program's script channels and page hooks
  // are for the service's page, not for a sign-in provider's, whose tooltips and dialogs the
  // engine shows by itself on screen.
  glib::GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener,
                                            "settings", webkit_web_view_get_settings(opener),
                                            "user-content-manager", content.get(), nullptr));
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_transient_for(GTK_WINDOW(window), parent);
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), newAddressBar(view), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(column), GTK_WIDGET(view), TRUE, TRUE, 0);
  gtk_container_add(GTK_CONTAINER(window), column);
  gtk_widget_show_all(column);

  // Held by the view, which goes with its window.
  g_signal_connect_data(
      view, "ready-to-show", G_CALLBACK(onReadyToShow),
      new OpenerPage{gtk_widget_get_allocated_width(GTK_WIDGET(opener)),
                     gtk_widget_get_allocated_height(GTK_WIDGET(opener))},
      [](gpointer data, GClosure*) { delete static_cast<OpenerPage*>(data); }, GConnectFlags(0));
  // Connected with the window, so none of them reaches it once it is destroyed: by the page's
  // window.close(), by the user's close button (GTK's own), or with its opener.
  g_signal_connect_object(view, "close", G_CALLBACK(gtk_widget_destroy), window, G_CONNECT_SWAPPED);
  g_signal_connect_object(view, "notify::title", G_CALLBACK(onTitle), window, GConnectFlags(0));
  g_signal_connect_object(opener, "destroy", G_CALLBACK(gtk_widget_destroy), window,
                          G_CONNECT_SWAPPED);

  keepUntilDestroyed(GTK_WIDGET(view), std::make_unique<PopupUi>(view, GTK_WINDOW(window)));
  return view;
}

}  // namespace quill::plugin::webkit::browser_ui
