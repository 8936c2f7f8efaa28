// <select> pop-ups: a menu over the program's window at the element's rectangle.
#include <memory>

#include "plugin/browser_ui/gobject_ptr.h"
#include "plugin/browser_ui/handlers.h"
#include "plugin/browser_ui/placement.h"

namespace quill::plugin::browser_ui {
namespace {

// One open pop-up; it lives as long as its GtkMenu.
struct OptionPopup {
  GObjectPtr<WebKitOptionMenu> options;
  GtkWidget* menu = nullptr;
  bool closed = false;

  ~OptionPopup() { g_signal_handlers_disconnect_by_data(options.get(), this); }
};

void onItemActivate(GtkMenuItem* item, gpointer popupData) {
  auto* popup = static_cast<OptionPopup*>(popupData);
  guint index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "quill-option-index"));
  if (!popup->closed) webkit_option_menu_activate_item(popup->options.get(), index);
}

gboolean closeAfterActivation(gpointer menuData) {
  GtkWidget* menu = static_cast<GtkWidget*>(menuData);
  auto* popup =
      static_cast<OptionPopup*>(g_object_get_data(G_OBJECT(menu), "quill-browser-ui-state"));
  if (popup != nullptr && !popup->closed) {
    webkit_option_menu_close(popup->options.get());
    // After an item was activated the engine has let go of the menu and does not answer.
    if (!popup->closed) {
      popup->closed = true;
      gtk_widget_destroy(menu);
    }
  }
  g_object_unref(menu);
  return G_SOURCE_REMOVE;
}

// GTK deactivates a menu before it activates the chosen item, so the page is told the menu closed
// only afterwards; closing first would make the page keep its old choice.
void onMenuDeactivate(GtkMenuShell* menu, gpointer) {
  g_idle_add(closeAfterActivation, g_object_ref(menu));
}

// The page closed the menu (or we did, above): take it down.
void onOptionsClose(WebKitOptionMenu*, gpointer popupData) {
  auto* popup = static_cast<OptionPopup*>(popupData);
  if (popup->closed) return;
  popup->closed = true;
  gtk_widget_destroy(popup->menu);
}

GtkWidget* menuItemFor(WebKitOptionMenuItem* option, guint index, OptionPopup* popup) {
  GtkWidget* item = gtk_check_menu_item_new_with_label(webkit_option_menu_item_get_label(option));
  gtk_check_menu_item_set_draw_as_radio(GTK_CHECK_MENU_ITEM(item), TRUE);
  gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(item),
                                 webkit_option_menu_item_is_selected(option));
  if (const char* tip = webkit_option_menu_item_get_tooltip(option); tip != nullptr && *tip)
    gtk_widget_set_tooltip_text(item, tip);
  if (webkit_option_menu_item_is_group_child(option))
    gtk_widget_set_margin_start(gtk_bin_get_child(GTK_BIN(item)), 12);
  bool choosable =
      webkit_option_menu_item_is_enabled(option) && !webkit_option_menu_item_is_group_label(option);
  gtk_widget_set_sensitive(item, choosable);
  g_object_set_data(G_OBJECT(item), "quill-option-index", GUINT_TO_POINTER(index));
  // Connected after set_active, which emits "activate" itself.
  g_signal_connect(item, "activate", G_CALLBACK(onItemActivate), popup);
  return item;
}

gboolean onShowOptionMenu(WebKitWebView* view, WebKitOptionMenu* options, GdkEvent* event,
                          GdkRectangle* rectangle, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(parent));
  if (window == nullptr) return FALSE;  // nowhere to show it yet
  GtkWidget* menu = gtk_menu_new();
  auto* popup = keepWith(menu, std::make_unique<OptionPopup>(retain(options), menu));
  for (guint i = 0; i < webkit_option_menu_get_n_items(options); ++i) {
    GtkWidget* item = menuItemFor(webkit_option_menu_get_item(options, i), i, popup);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  g_signal_connect(options, "close", G_CALLBACK(onOptionsClose), popup);
  g_signal_connect(menu, "deactivate", G_CALLBACK(onMenuDeactivate), nullptr);

  GdkRectangle at = toParent(GTK_WIDGET(view), parent, *rectangle);
  gtk_widget_set_size_request(menu, at.width, -1);
  gtk_menu_attach_to_widget(GTK_MENU(menu), GTK_WIDGET(parent), nullptr);
  gtk_widget_show_all(menu);
  gtk_menu_popup_at_rect(GTK_MENU(menu), window, &at, GDK_GRAVITY_SOUTH_WEST,
                         GDK_GRAVITY_NORTH_WEST, event);
  return TRUE;
}

}  // namespace

void installOptionMenu(WebKitWebView* view, GtkWindow* parent) {
  g_signal_connect(view, "show-option-menu", G_CALLBACK(onShowOptionMenu), parent);
}

}  // namespace quill::plugin::browser_ui
