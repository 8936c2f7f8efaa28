// <select> pop-ups: a menu over the program's window at the element's rectangle.
#include <memory>

#include "platform/glib/handles.h"
#include "plugin/webkit/browser_ui/menu_popup.h"
#include "plugin/webkit/browser_ui/parts.h"
#include "plugin/webkit/browser_ui/placement.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// One open pop-up; it lives as long as its GtkMenu.
struct OptionPopup {
  glib::GObjectPtr<WebKitOptionMenu> options;
  GtkWidget* menu = nullptr;
  bool closed = false;
  glib::SignalConnection optionsClosed;
};

void onItemActivate(GtkMenuItem* item, gpointer popupData) {
  auto* popup = static_cast<OptionPopup*>(popupData);
  guint index = GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), "quill-option-index"));
  if (!popup->closed) webkit_option_menu_activate_item(popup->options.get(), index);
}

// After an item was activated the engine has let go of the menu and does not answer.
void closeAfterActivation(OptionPopup* popup) {
  if (popup->closed) return;
  webkit_option_menu_close(popup->options.get());
  popup->closed = true;
}

// The page closed the menu (or we did, above): take it down.
void onOptionsClose(WebKitOptionMenu*, gpointer popupData) {
  auto* popup = static_cast<OptionPopup*>(popupData);
  if (popup->closed) return;
  popup->closed = true;
  gtk_widget_destroy(popup->menu);
}

// A typed letter moves to the next choosable item whose label starts with it, from the one after
// the current item round to it, as a select's list does in a browser.
gboolean onMenuKey(GtkWidget* menu, GdkEventKey* event, gpointer) {
  const gunichar typed = g_unichar_tolower(gdk_keyval_to_unicode(event->keyval));
  const auto mods = event->state & gtk_accelerator_get_default_mod_mask() & ~GDK_SHIFT_MASK;
  if (!g_unichar_isgraph(typed) || mods) return GDK_EVENT_PROPAGATE;
  GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
  GtkWidget* current = gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(menu));
  const guint count = g_list_length(items);
  const gint from = current ? g_list_index(items, current) : -1;
  GtkWidget* next = nullptr;
  for (guint step = 1; step <= count && !next; ++step) {
    auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, (from + step) % count));
    const char* label = gtk_menu_item_get_label(GTK_MENU_ITEM(item));
    if (gtk_widget_get_sensitive(item) && label && *label &&
        g_unichar_tolower(g_utf8_get_char(label)) == typed)
      next = item;
  }
  g_list_free(items);
  if (next) gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), next);
  return next ? GDK_EVENT_STOP : GDK_EVENT_PROPAGATE;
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
  if (gtk_widget_get_window(GTK_WIDGET(parent)) == nullptr) return FALSE;  // nowhere to show it yet
  GtkWidget* menu = gtk_menu_new();
  auto* popup = glib::keepWith(menu, std::make_unique<OptionPopup>(glib::retain(options), menu));
  GtkWidget* chosen = nullptr;
  for (guint i = 0; i < webkit_option_menu_get_n_items(options); ++i) {
    WebKitOptionMenuItem* option = webkit_option_menu_get_item(options, i);
    GtkWidget* item = menuItemFor(option, i, popup);
    if (webkit_option_menu_item_is_selected(option)) chosen = item;
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  popup->optionsClosed = {options, "close", G_CALLBACK(onOptionsClose), popup};
  g_signal_connect(menu, "key-press-event", G_CALLBACK(onMenuKey), nullptr);

  GdkRectangle at = toParent(GTK_WIDGET(view), parent, *rectangle);
  gtk_widget_set_size_request(menu, at.width, -1);
  // GTK deactivates a menu before it activates the chosen item, so the page is told the menu
  // closed only afterwards; closing first would make the page keep its old choice.
  popUpMenu(menu, parent, at, GDK_GRAVITY_SOUTH_WEST, event,
            [popup] { closeAfterActivation(popup); });
  // The keyboard starts from the current choice: Down goes to the one after it.
  if (chosen) gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), chosen);
  return TRUE;
}

}  // namespace

OptionMenu::OptionMenu(WebKitWebView* view, GtkWindow* parent)
    : show_(view, "show-option-menu", G_CALLBACK(onShowOptionMenu), parent) {}

}  // namespace quill::plugin::webkit::browser_ui
