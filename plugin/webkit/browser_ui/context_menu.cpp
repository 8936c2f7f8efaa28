// The context menu: on a link, open it in the default browser or copy its address; on an image,
// copy or save it; spelling suggestions for a misspelt word, cut, copy, paste, select all, print
// and inspect; shown over the program's window.
#include <memory>
#include <string>
#include <vector>

#include "platform/glib/handles.h"
#include "platform/text/translation.h"
#include "plugin/webkit/browser_ui/default_browser.h"
#include "plugin/webkit/browser_ui/menu_popup.h"
#include "plugin/webkit/browser_ui/page_images.h"
#include "plugin/webkit/browser_ui/parts.h"
#include "plugin/webkit/browser_ui/placement.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

// What the open menu acts on; it lives as long as the menu.
struct ContextPopup {
  glib::GObjectPtr<WebKitWebView> view;
  GtkWindow* parent;
  std::string link;   // under the pointer, if any
  std::string image;  // under the pointer, if any
};

void runEditingCommand(GtkMenuItem* item, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  auto* command = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quill-command"));
  webkit_web_view_execute_editing_command(popup->view.get(), command);
}

// WebKit's own "Inspect Element" works only while its own menu is up, so this opens the
// inspector on the page.
void inspect(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  webkit_web_inspector_show(webkit_web_view_get_inspector(popup->view.get()));
}

// A suggestion takes the place of the misspelt word: the right click left the caret in it.
void replaceWord(GtkMenuItem* item, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  auto* word = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "quill-word"));
  webkit_web_view_execute_editing_command(popup->view.get(), "SelectWord");
  webkit_web_view_execute_editing_command_with_argument(popup->view.get(), "InsertText", word);
}

void openLink(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  openInDefaultBrowser(popup->parent, popup->link.c_str());
}

void copyLink(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  gtk_clipboard_set_text(
      gtk_widget_get_clipboard(GTK_WIDGET(popup->view.get()), GDK_SELECTION_CLIPBOARD),
      popup->link.c_str(), -1);
}

void copyImageItem(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  copyImage(popup->view.get(), popup->image);
}

void saveImageItem(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  saveImageAs(popup->view.get(), popup->parent, popup->image);
}

void print(GtkMenuItem*, gpointer popupData) {
  auto* popup = static_cast<ContextPopup*>(popupData);
  printPage(popup->view.get(), popup->parent);
}

// The engine's suggestions for the word under the pointer, from the menu it would have shown.
std::vector<std::string> spellingGuesses(WebKitContextMenu* engineMenu) {
  std::vector<std::string> guesses;
  for (GList* l = webkit_context_menu_get_items(engineMenu); l != nullptr; l = l->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(l->data);
    if (webkit_context_menu_item_get_stock_action(item) !=
        WEBKIT_CONTEXT_MENU_ACTION_SPELLING_GUESS)
      continue;
    // The suggestion is only the label of the engine's item; its GAction has none.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GtkAction* action = webkit_context_menu_item_get_action(item);
    const char* label = action != nullptr ? gtk_action_get_label(action) : nullptr;
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (label != nullptr && *label != '\0') guesses.emplace_back(label);
  }
  return guesses;
}

// Only what a browser shows is handed to one: a script's address (javascript:) or one of the
// engine's own (about:, blob:, data:) means nothing outside the page.
bool opensOutside(const std::string& uri) {
  const char* scheme = g_uri_peek_scheme(uri.c_str());
  for (const char* shown : {"http", "https", "mailto"})
    if (scheme != nullptr && g_ascii_strcasecmp(scheme, shown) == 0) return true;
  return false;
}

void addItem(GtkWidget* menu, const char* label, bool sensitive, GCallback run, ContextPopup* popup,
             const char* command = nullptr) {
  GtkWidget* item = gtk_menu_item_new_with_mnemonic(label);
  gtk_widget_set_sensitive(item, sensitive);
  g_object_set_data(G_OBJECT(item), "quill-command", const_cast<char*>(command));
  g_signal_connect(item, "activate", run, popup);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
}

// Where the menu opens: at the pointer for a click; a keyboard request has no point, so the
// middle of the view.
GdkRectangle anchorInView(WebKitWebView* view, GdkEvent* event) {
  double x = 0, y = 0;
  if (event == nullptr || !gdk_event_get_coords(event, &x, &y)) {
    x = gtk_widget_get_allocated_width(GTK_WIDGET(view)) / 2.0;
    y = gtk_widget_get_allocated_height(GTK_WIDGET(view)) / 2.0;
  }
  return GdkRectangle{int(x), int(y), 1, 1};
}

gboolean onContextMenu(WebKitWebView* view, WebKitContextMenu* engineMenu, GdkEvent* event,
                       WebKitHitTestResult* hit, gpointer parentData) {
  auto* parent = static_cast<GtkWindow*>(parentData);
  if (gtk_widget_get_window(GTK_WIDGET(parent)) == nullptr) return TRUE;  // nowhere to show it yet

  GtkWidget* menu = gtk_menu_new();
  const char* link = webkit_hit_test_result_context_is_link(hit)
                         ? webkit_hit_test_result_get_link_uri(hit)
                         : nullptr;
  const char* image = webkit_hit_test_result_context_is_image(hit)
                          ? webkit_hit_test_result_get_image_uri(hit)
                          : nullptr;
  auto* popup =
      glib::keepWith(menu, std::make_unique<ContextPopup>(ContextPopup{
                               glib::retain(view), parent, link ? link : "", image ? image : ""}));
  // What is under the pointer comes first, as in a browser.
  if (!popup->link.empty()) {
    addItem(menu, _("_Open Link in Browser"), opensOutside(popup->link), G_CALLBACK(openLink),
            popup);
    addItem(menu, _("Copy _Link Address"), true, G_CALLBACK(copyLink), popup);
  }
  if (!popup->image.empty()) {
    addItem(menu, _("Copy I_mage"), true, G_CALLBACK(copyImageItem), popup);
    addItem(menu, _("_Save Image As…"), true, G_CALLBACK(saveImageItem), popup);
  }
  if (!popup->link.empty() || !popup->image.empty())
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  const auto guesses = spellingGuesses(engineMenu);
  for (const auto& guess : guesses) {
    // Plain labels: a suggestion is a word, not a mnemonic.
    GtkWidget* item = gtk_menu_item_new_with_label(guess.c_str());
    g_object_set_data_full(G_OBJECT(item), "quill-word", g_strdup(guess.c_str()), g_free);
    g_signal_connect(item, "activate", G_CALLBACK(replaceWord), popup);
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
  }
  if (!guesses.empty()) gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  // As in a browser, cut and copy act on a selection under the pointer, cut and paste on an
  // editable field.
  bool selection = webkit_hit_test_result_context_is_selection(hit);
  bool editable = webkit_hit_test_result_context_is_editable(hit);
  WebKitEditorState* editor = webkit_web_view_get_editor_state(view);
  GCallback edit = G_CALLBACK(runEditingCommand);
  addItem(menu, _("Cu_t"), selection && editable, edit, popup, WEBKIT_EDITING_COMMAND_CUT);
  addItem(menu, _("_Copy"), selection, edit, popup, WEBKIT_EDITING_COMMAND_COPY);
  addItem(menu, _("_Paste"), editable && webkit_editor_state_is_paste_available(editor), edit,
          popup, WEBKIT_EDITING_COMMAND_PASTE);
  addItem(menu, _("Select _All"), true, edit, popup, WEBKIT_EDITING_COMMAND_SELECT_ALL);
  gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
  // Every mnemonic is the item's own: a letter two items share only moves between them (P is
  // Paste's).
  addItem(menu, _("P_rint…"), true, G_CALLBACK(print), popup);
  addItem(menu, _("_Inspect"), true, G_CALLBACK(inspect), popup);

  popUpMenu(menu, parent, toParent(GTK_WIDGET(view), parent, anchorInView(view, event)),
            GDK_GRAVITY_NORTH_WEST, event);
  return TRUE;
}

}  // namespace

ContextMenu::ContextMenu(WebKitWebView* view, GtkWindow* parent)
    : contextMenu_(view, "context-menu", G_CALLBACK(onContextMenu), parent) {
  // The inspector opens only with the developer tools on.
  webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view), TRUE);
}

}  // namespace quill::plugin::webkit::browser_ui
