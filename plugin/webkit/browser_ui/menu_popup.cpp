/*
 * Shows a menu at a rectangle of the parent's window and clears it away once it is dismissed.
 * popUpMenu stores an OpenMenu on the menu; deactivation then queues an idle, which runs the
 * callback and destroys the menu unless that has already happened.
 */
#include "plugin/webkit/browser_ui/menu_popup.h"

#include <memory>
#include <utility>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kOpenMenuKey = "quill-open-menu";

// Lives as long as its menu.
struct OpenMenu {
  std::function<void()> closed;
  bool destroyed = false;
};

gboolean afterDeactivation(gpointer menuData) {
  glib::GObjectPtr<GtkWidget> menu(static_cast<GtkWidget*>(menuData));  // the idle's reference
  auto* open = glib::keptWith<OpenMenu>(menu.get(), kOpenMenuKey);
  // The callback is emptied before it runs, so a menu deactivated twice, with two idles queued,
  // still runs it once.
  if (open->closed) std::exchange(open->closed, nullptr)();
  if (!open->destroyed) gtk_widget_destroy(menu.get());
  return G_SOURCE_REMOVE;
}

// GTK deactivates a menu before it runs the chosen item, so the menu goes only afterwards.
void onDeactivate(GtkMenuShell* menu, gpointer) {
  g_idle_add(afterDeactivation, g_object_ref(menu));
}

void onDestroy(GtkWidget*, gpointer openData) {
  static_cast<OpenMenu*>(openData)->destroyed = true;
}

}  // namespace

void popUpMenu(GtkWidget* menu, GtkWindow* parent, GdkRectangle at, GdkGravity anchor,
               GdkEvent* event, std::function<void()> closed) {
  auto* open =
      glib::keepWith(menu, std::make_unique<OpenMenu>(OpenMenu{std::move(closed)}), kOpenMenuKey);
  g_signal_connect(menu, "deactivate", G_CALLBACK(onDeactivate), nullptr);
  g_signal_connect(menu, "destroy", G_CALLBACK(onDestroy), open);
  // Attached, the menu is destroyed along with `parent`, which can happen before the idle runs.
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(parent), nullptr);
  gtk_widget_show_all(menu);
  gtk_menu_popup_at_rect(GTK_MENU(menu), gtk_widget_get_window(GTK_WIDGET(parent)), &at, anchor,
                         GDK_GRAVITY_NORTH_WEST, event);
}

}  // namespace quill::plugin::webkit::browser_ui
