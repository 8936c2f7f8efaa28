/*
 * Opens the select element's menu, the context menu and the print dialog from real pages in the
 * shared view, and checks both the GTK side and what the page sees afterwards. The pages whose
 * menu positions are measured put their elements at fixed pixels with no body margin, so clicks
 * and expected offsets follow from the style. Items are activated through GTK and their effect is
 * read back by script. A menu must be gone before the next is opened, which windowsLeft() waits
 * for.
 */
#include <gtest/gtest.h>

#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

const char kSelectPage[] = R"(<style>body{margin:0} select{position:absolute;left:20px;top:30px;
width:150px;height:24px}</style>
<select id=s onchange="window.changes=(window.changes||0)+1">
<option>Apple<option title="yellow">Banana<option disabled>Cherry
<optgroup label=Later><option>Date</optgroup></select>)";

// The menu's window, on screen, relative to the program window's.
GdkPoint offsetFromParent(GtkMenu* menu) {
  // Both origins are in root coordinates, so their difference does not depend on where the
  // program's window stands. Both widgets need their GdkWindow by now.
  int mx, my, px, py;
  gdk_window_get_origin(gtk_widget_get_window(gtk_widget_get_toplevel(GTK_WIDGET(menu))), &mx, &my);
  gdk_window_get_origin(gtk_widget_get_window(GTK_WIDGET(world().parent)), &px, &py);
  return {mx - px, my - py};
}

TEST(OptionMenu, OpensUnderTheElementOverTheProgramWindowAndChoosesAnItem) {
  loadPage("/select", kSelectPage);
  click(40, 40);
  GtkMenu* menu = waitForMenu();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(gtk_menu_get_attach_widget(menu), GTK_WIDGET(world().parent));
  // The position means something only once the menu is on screen.
  ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(menu)); }));
  GdkPoint at = offsetFromParent(menu);
  // The menu starts at the element's left edge, 20, and under its bottom edge, 30 + 24 = 54, give
  // or take 2 pixels.
  EXPECT_NEAR(at.x, 20, 2);
  EXPECT_NEAR(at.y, 54, 2);

  EXPECT_EQ(itemLabels(menu),
            (std::vector<std::string>{"Apple", "Banana", "Cherry", "Later", "Date"}));
  std::vector<bool> sensitive;
  for (const auto& label : itemLabels(menu))
    sensitive.push_back(gtk_widget_get_sensitive(GTK_WIDGET(itemLabelled(menu, label))));
  // Cherry is disabled in the page, and Later is the group's heading, which is listed but cannot
  // be chosen.
  EXPECT_EQ(sensitive, (std::vector<bool>{true, true, false, false, true}));
  EXPECT_TRUE(gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(itemLabelled(menu, "Apple"))));
  gchar* tip = gtk_widget_get_tooltip_text(GTK_WIDGET(itemLabelled(menu, "Banana")));
  EXPECT_STREQ(tip, "yellow");
  g_free(tip);

  // TRUE closes the menu along with the activation.
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), GTK_WIDGET(itemLabelled(menu, "Date")), TRUE);
  EXPECT_TRUE(waitForScript("s.value", "Date"));
  EXPECT_TRUE(waitForScript("String(window.changes)", "1"));
  EXPECT_EQ(windowsLeft(), "");
}

TEST(OptionMenu, DismissedKeepsTheChoiceAndCanOpenAgain) {
  loadPage("/select", kSelectPage);
  // The second round shows that a cancelled menu does not keep the element from opening another.
  for (int round = 0; round < 2; ++round) {
    click(40, 40);
    GtkMenu* menu = waitForMenu();
    ASSERT_NE(menu, nullptr) << "round " << round;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    EXPECT_EQ(windowsLeft(), "");
  }
  // Apple is the first option and so the initial value; "undefined" means no change event was
  // fired.
  EXPECT_EQ(evaluate("s.value + ' ' + window.changes"), "Apple undefined");
}

TEST(OptionMenu, ThePageClosingTheSelectTakesItsMenuDown) {
  loadPage("/select", kSelectPage);
  click(40, 40);
  ASSERT_NE(waitForMenu(), nullptr);
  // The closing 0 gives the script a plain result to return.
  evaluate("s.blur(); 0");
  EXPECT_EQ(windowsLeft(), "") << "blurred";
}

const char kEditPage[] = R"(<style>body{margin:0} textarea{position:absolute;left:10px;
top:10px;width:300px;height:100px}</style><textarea id=t>hello world</textarea>)";

// An item of the menu, which then goes with every window it opened.
void chooseAndClose(GtkMenu* menu, const std::string& label) {
  // The menu is destroyed by the time this returns, so callers open a new one for each item.
  choose(menu, label);
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ContextMenu, OffersTheEditingItemsOverTheProgramWindowAndRunsThem) {
  loadPage("/edit", kEditPage);
  // With the whole text selected, Cut and Copy have something to work on; choose() needs a
  // sensitive item.
  evaluate("t.focus(); t.select(); 0");
  GtkMenu* menu = contextMenuAt(30, 18);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(gtk_menu_get_attach_widget(menu), GTK_WIDGET(world().parent));
  EXPECT_EQ(itemLabels(menu), (std::vector<std::string>{"Cu_t", "_Copy", "_Paste", "Select _All",
                                                        "-", "P_rint…", "_Inspect"}));
  ASSERT_TRUE(waitUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(menu)); }));
  GdkPoint at = offsetFromParent(menu);
  EXPECT_NEAR(at.x, 30, 2);
  EXPECT_NEAR(at.y, 18, 2);

  // Cut empties the field, select all and paste bring the text back in place of the rest.
  chooseAndClose(menu, "Cu_t");
  // Cut leaves "hello world" on the clipboard for the paste below. "other" has 5 characters, hence
  // the selection length of 5, and the paste replaces all of it.
  EXPECT_TRUE(waitForScript("t.value", ""));
  evaluate("t.value = 'other'; 0");
  chooseAndClose(contextMenuAt(30, 18), "Select _All");
  EXPECT_TRUE(waitForScript("String(t.selectionEnd - t.selectionStart)", "5"));
  chooseAndClose(contextMenuAt(30, 18), "_Paste");
  EXPECT_TRUE(waitForScript("t.value", "hello world"));
  evaluate("t.select(); 0");
  chooseAndClose(contextMenuAt(30, 18), "_Copy");
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  gchar* copied = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_STREQ(copied, "hello world");
  g_free(copied);
}

TEST(ContextMenu, GreysOutWhatCannotBeDoneHere) {
  loadPage("/plain", "<style>body{margin:0}</style><p style='height:300px'>plain text");
  // A selection would give Copy something to do. The click at y = 200 falls inside the 300 pixel
  // paragraph, well below its single line.
  evaluate("getSelection().removeAllRanges(); 0");
  GtkMenu* menu = contextMenuAt(100, 200);
  ASSERT_NE(menu, nullptr);
  for (const char* label : {"Cu_t", "_Copy", "_Paste"})
    EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(itemLabelled(menu, label)))) << label;
  EXPECT_TRUE(gtk_widget_get_sensitive(GTK_WIDGET(itemLabelled(menu, "Select _All"))));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ContextMenu, InspectOpensTheInspectorInItsOwnWindow) {
  loadPage("/plain", "<p>plain text");
  WebKitWebInspector* inspector = webkit_web_view_get_inspector(world().view);
  chooseAndClose(contextMenuAt(100, 100), "_Inspect");
  EXPECT_TRUE(waitUntil([&] {
    // There may be no inspector view yet, and a widget without a parent is its own toplevel, so
    // null and non-window results both mean "not yet".
    WebKitWebViewBase* tools = webkit_web_inspector_get_web_view(inspector);
    GtkWidget* window = tools != nullptr ? gtk_widget_get_toplevel(GTK_WIDGET(tools)) : nullptr;
    return window != nullptr && GTK_IS_WINDOW(window) && gtk_widget_get_mapped(window);
  }));
  // The inspector's window would otherwise be counted among the windows left.
  webkit_web_inspector_close(inspector);
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ContextMenu, AMisspeltWordGetsTheCheckersSuggestionsAndOneReplacesIt) {
  loadPage("/spelling",
           "<style>body{margin:0}</style><textarea id=t spellcheck=true "
           "style='width:300px;height:100px;font:20px monospace'></textarea>");
  // Typed as the user types it, so that the checker looks at the word once it is ended.
  evaluate("t.focus(); document.execCommand('insertText', false, 'speling '); 0");
  GtkMenu* menu = nullptr;
  // The word is checked a moment after it is typed; until then the menu has no suggestions.
  ASSERT_TRUE(waitUntil([&] {
    // Suggestions are looked for in a newly opened menu on each try. One without them is cancelled
    // and waited out first, so that the next try cannot pick it up again. On success the menu
    // stays open for the choice below.
    menu = contextMenuAt(20, 12);
    if (menu == nullptr) return false;
    if (itemLabelled(menu, "spelling") != nullptr) return true;
    gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    windowsLeft();
    return false;
  })) << "no suggestion for \"speling\"";
  chooseAndClose(menu, "spelling");
  // Only the word is replaced; the space typed after it remains.
  EXPECT_TRUE(waitForScript("t.value", "spelling "));
  EXPECT_EQ(windowsLeft(), "");
}

// The print dialog runs a loop of its own until it is closed; this answers it from inside that.
struct PrintDialogWatch {
  bool seen = false;
  GtkWindow* transientFor = nullptr;
  // The timer runs on the default main context, which the dialog's own loop also serves. It holds
  // a pointer to this object, so the object must stay in place while the timer exists.
  guint source = g_timeout_add(50, check, this);
  // Keeps the timer from calling check() on a destroyed object.
  ~PrintDialogWatch() { g_source_remove(source); }
  static gboolean check(gpointer self) {
    auto* watch = static_cast<PrintDialogWatch*>(self);
    GList* windows = gtk_window_list_toplevels();
    for (GList* l = windows; l != nullptr; l = l->next) {
      // Matched by type name and only when mapped, so a dialog not yet on screen is left for a
      // later tick.
      if (!g_str_equal(G_OBJECT_TYPE_NAME(l->data), "GtkPrintUnixDialog") ||
          !gtk_widget_get_mapped(GTK_WIDGET(l->data)))
        continue;
      watch->seen = true;
      // Read before the response, which may end the dialog.
      watch->transientFor = gtk_window_get_transient_for(GTK_WINDOW(l->data));
      gtk_dialog_response(GTK_DIALOG(l->data), GTK_RESPONSE_CANCEL);
    }
    // Frees the list alone; the windows in it are not owned here.
    g_list_free(windows);
    // The source has to survive each tick, as the destructor removes it by its id.
    return G_SOURCE_CONTINUE;
  }
};

TEST(Printing, WindowPrintAndTheMenuOpenThePrintDialogOverTheProgramWindow) {
  loadPage("/print", "<p>printable");
  {
    // The watch must be running before the dialog opens, since nothing else here would close it.
    PrintDialogWatch watch;
    evaluate("window.print(); 0");
    EXPECT_TRUE(waitUntil([&] { return watch.seen; })) << "window.print()";
    EXPECT_EQ(watch.transientFor, world().parent);
  }
  EXPECT_EQ(windowsLeft(), "");
  {
    // A new watch starts with seen false, so the first dialog cannot satisfy this wait.
    PrintDialogWatch watch;
    chooseAndClose(contextMenuAt(100, 100), "P_rint…");
    EXPECT_TRUE(waitUntil([&] { return watch.seen; })) << "the menu's Print…";
    EXPECT_EQ(watch.transientFor, world().parent);
  }
  EXPECT_EQ(windowsLeft(), "");
}

}  // namespace
}  // namespace quill::plugin::testing
