/*
 * Drives a web view's context menu and colour chooser through the test harness, and checks the
 * file name derived from an image's address. The menu tests load one page whose links and image
 * sit at fixed pixels, open the menu at those pixels and choose items by label. The server, the
 * view and the program window come from the shared world(), so a test that opens a menu or dialog
 * closes it and checks that windowsLeft() is empty again before the next one starts.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "plugin/webkit/browser_ui/page_images.h"
#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

// 24 x 24 pixels of one red.
std::string redSquare() {
  gsize length = 0;
  guchar* bytes = g_base64_decode(
      "iVBORw0KGgoAAAANSUhEUgAAABgAAAAYCAIAAABvFaqvAAAAH0lEQVR42mO4q6REFcQwatCoQaMGjRo0atCoQQNvEA"
      "BBFYpf3e7NtgAAAABJRU5ErkJggg==",
      &length);
  // A PNG holds zero bytes, so the length has to be passed: built from the pointer alone, the
  // string would end at the first of them.
  std::string png(reinterpret_cast<char*>(bytes), length);
  g_free(bytes);
  return png;
}

// A linked image at the top left, a script's link and a plain link below it.
const char kImagePage[] = R"(<style>body{margin:0} a{display:block;width:60px;height:60px}
img{width:60px;height:60px}</style><a id=l href="/elsewhere"><img src="/red.png"></a>
<a href="javascript:void 0">script</a><a href="/plain">plain</a>)";

void loadImagePage() {
  // The image is served before the page is loaded, because the page asks for it while loading.
  // With no margin and blocks 60 pixels high, (30, 30) falls on the image and (20, 70) on the
  // script's link.
  world().server.serve("/red.png", Response(redSquare(), "image/png"));
  loadPage("/images", kImagePage);
}

std::string fileText(const std::string& path) {
  // Read as binary so the bytes compare equal to redSquare(). A file that does not exist gives an
  // empty string, which lets a test poll for one still to be written.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ContextMenu, ALinkAndAnImageUnderThePointerComeFirst) {
  loadImagePage();
  GtkMenu* menu = contextMenuAt(30, 30);
  ASSERT_NE(menu, nullptr);
  // The whole list is compared, so the order and the separators, given as "-", count as well as
  // the labels.
  EXPECT_EQ(itemLabels(menu),
            (std::vector<std::string>{"_Open Link in Browser", "Copy _Link Address", "Copy I_mage",
                                      "_Save Image As…", "-", "Cu_t", "_Copy", "_Paste",
                                      "Select _All", "-", "P_rint…", "_Inspect"}));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  EXPECT_EQ(windowsLeft(), "");

  // A script's address means nothing to a browser: it is not handed to one.
  menu = contextMenuAt(20, 70);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(itemLabels(menu)[1], "Copy _Link Address");
  // The item stays in the menu but is greyed out, while the address can still be copied.
  EXPECT_FALSE(gtk_widget_get_sensitive(GTK_WIDGET(itemLabelled(menu, "_Open Link in Browser"))));
  gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ContextMenu, CopiesTheLinkAddressAndTheImagesPixels) {
  loadImagePage();
  GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
  // A known text replaces whatever the clipboard held, so a link left there earlier cannot pass
  // for the one copied here.
  gtk_clipboard_set_text(clipboard, "before", -1);
  choose(contextMenuAt(30, 30), "Copy _Link Address");
  gchar* copied = gtk_clipboard_wait_for_text(clipboard);
  EXPECT_EQ(std::string(copied != nullptr ? copied : ""), world().server.url("/elsewhere"));
  g_free(copied);

  choose(contextMenuAt(30, 30), "Copy I_mage");
  GdkPixbuf* image = nullptr;
  // The picture has to be fetched before it reaches the clipboard, which until then yields no
  // image. A non-null result is a new reference, released below.
  EXPECT_TRUE(waitUntil([&] {
    image = gtk_clipboard_wait_for_image(clipboard);
    return image != nullptr;
  }));
  if (image != nullptr) {
    EXPECT_EQ(gdk_pixbuf_get_width(image), 24);
    EXPECT_EQ(gdk_pixbuf_get_height(image), 24);
    const guchar* pixel = gdk_pixbuf_read_pixels(image);
    // The first three bytes are the red, green and blue of the top left pixel.
    EXPECT_EQ((std::vector<int>{pixel[0], pixel[1], pixel[2]}),
              (std::vector<int>{0xdd, 0x22, 0x22}));
    g_object_unref(image);
  }
  // Fetched for the clipboard alone: the download strip shows nothing of it.
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ContextMenu, SaveImageAsAsksWhereInTheDownloadFolderAndSavesThroughTheStrip) {
  loadImagePage();
  // A file of the name the user gives is there already: it stays as it was.
  const std::string taken = testHome().downloads + "/mine.png";
  // The name is taken, so the saved file is expected under the next free one: "mine.png" becomes
  // "mine (1).png".
  const std::string saved = testHome().downloads + "/mine (1).png";
  g_mkdir_with_parents(testHome().downloads.c_str(), 0755);
  std::ofstream(taken) << "mine";
  // A copy left by an earlier run would satisfy the wait below before anything was saved, or push
  // the new file to another number.
  unlink(saved.c_str());
  choose(contextMenuAt(30, 30), "_Save Image As…");
  GtkWindow* dialog = waitForWindow([](GtkWindow* w) {
    return GTK_IS_DIALOG(w) && std::string(gtk_window_get_title(w)) == "Save Image";
  });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(dialog), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  // The dialog's width means something only once it has been laid out and drawn.
  waitForFrame(GTK_WIDGET(dialog));
  EXPECT_LE(gtk_widget_get_allocated_width(GTK_WIDGET(dialog)),
            gtk_widget_get_allocated_width(GTK_WIDGET(world().parent)));
  GtkEntry* name = GTK_ENTRY(findAll(GTK_WIDGET(dialog), GTK_TYPE_ENTRY).at(0));
  EXPECT_STREQ(gtk_entry_get_text(name), "red.png");
  auto* folder = GTK_FILE_CHOOSER(findAll(GTK_WIDGET(dialog), GTK_TYPE_FILE_CHOOSER_BUTTON).at(0));
  // The button may take up its folder some time after the dialog shows, so it is polled; the
  // returned name is freed in each round.
  EXPECT_TRUE(waitUntil([&] {
    gchar* chosen = gtk_file_chooser_get_filename(folder);
    bool there = chosen != nullptr && testHome().downloads == chosen;
    g_free(chosen);
    return there;
  }));

  gtk_entry_set_text(name, "mine.png");
  gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  ASSERT_NE(waitForDownloadStrip(), nullptr);
  // Comparing the full contents also waits out a file that exists but is still being written.
  EXPECT_TRUE(waitUntil([&] { return fileText(saved) == redSquare(); })) << saved;
  EXPECT_EQ(fileText(taken), "mine");
  // Its row, once done, dismissed.
  EXPECT_TRUE(waitUntil([] {
    // Dismissed again in each round, since the row may not be done yet in the first. The strip
    // counts as gone when no visible top-level window bears its name.
    dismissDownloadRows();
    GList* all = gtk_window_list_toplevels();
    bool shown = false;
    for (GList* it = all; it != nullptr; it = it->next)
      shown |= std::string(gtk_widget_get_name(GTK_WIDGET(it->data))) == "download-strip" &&
               gtk_widget_get_visible(GTK_WIDGET(it->data));
    // Frees the list's links alone; the windows in it belong to GTK.
    g_list_free(all);
    return !shown;
  }));
  EXPECT_EQ(windowsLeft(), "");
  unlink(saved.c_str());
  unlink(taken.c_str());
}

TEST(ImageFileName, IsTheLastPartOfTheAddressMadeSafe) {
  struct Case {
    const char *uri, *name;
  } cases[] = {
      {"https://site.example/a/photo.png?size=2#x", "photo.png"},
      {"https://site.example/a/caf%C3%A9%20noir.jpg", "café noir.jpg"},
      {"https://site.example/a/..%2F..%2Fetc%2Fpasswd", "passwd"},
      {"https://site.example/", "image"},
      {"data:image/png;base64,iVBORw0KGgo=", "image"},
      {"https://site.example/.hidden", "hidden"},
  };
  // The query and fragment are dropped and the escapes decoded before the last part is taken:
  // "..%2F..%2Fetc%2Fpasswd" gives "passwd". An address without a last part gives "image", and a
  // leading dot is removed so that the file is not hidden.
  for (const Case& c : cases) EXPECT_EQ(webkit::browser_ui::imageFileName(c.uri), c.name) << c.uri;
}

const char kColourPage[] = R"(<style>body{margin:0} input{position:absolute;left:10px;top:10px;
width:60px;height:30px}</style><input type=color id=c value="#336699"
oninput="window.seen=(window.seen||'')+'input '+c.value+' '"
onchange="window.seen=(window.seen||'')+'change '+c.value">)";

GtkDialog* openColourChooser() {
  // The field covers x 10 to 70 and y 10 to 40, so this is its middle.
  click(40, 25);
  GtkWindow* dialog = waitForWindow([](GtkWindow* w) {
    // The dialog may be a colour chooser itself or merely contain the chooser widget; both are
    // accepted.
    return GTK_IS_DIALOG(w) && (GTK_IS_COLOR_CHOOSER(w) ||
                                !findAll(GTK_WIDGET(w), GTK_TYPE_COLOR_CHOOSER_WIDGET).empty());
  });
  return dialog != nullptr ? GTK_DIALOG(dialog) : nullptr;
}

TEST(ColourChooser, FitsOverTheProgramWindowAndSetsTheChosenColour) {
  loadPage("/colour", kColourPage);
  GtkDialog* dialog = openColourChooser();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(dialog)), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(dialog)));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Choose a Colour");
  waitForFrame(GTK_WIDGET(dialog));
  EXPECT_LE(gtk_widget_get_allocated_width(GTK_WIDGET(dialog)),
            gtk_widget_get_allocated_width(GTK_WIDGET(world().parent)));
  auto* chooser = GTK_COLOR_CHOOSER(findAll(GTK_WIDGET(dialog), GTK_TYPE_COLOR_CHOOSER_WIDGET)[0]);
  GdkRGBA current;
  gtk_color_chooser_get_rgba(chooser, &current);
  // The channels are fractions from 0 to 1. Adding a half rounds instead of cutting off: 0.2 * 255
  // + 0.5 is 51.5, which becomes 51, or 0x33.
  EXPECT_EQ((std::vector<int>{int(current.red * 255 + 0.5), int(current.green * 255 + 0.5),
                              int(current.blue * 255 + 0.5)}),
            (std::vector<int>{0x33, 0x66, 0x99}))
      << "the field's colour to begin with";

  const GdkRGBA red{1, 0, 0, 1};
  gtk_color_chooser_set_rgba(chooser, &red);
  gtk_dialog_response(dialog, GTK_RESPONSE_OK);
  EXPECT_TRUE(waitForScript("c.value", "#ff0000"));
  // The handlers append to one string, so this checks that input comes before change and that both
  // already see the new value.
  EXPECT_TRUE(waitForScript("String(window.seen)", "input #ff0000 change #ff0000"));
  EXPECT_EQ(windowsLeft(), "");
}

TEST(ColourChooser, CancelledOrClosedChangesNothing) {
  // The first round cancels, the second answers as closing the window does. The page is loaded
  // afresh each time, so window.seen starts out undefined.
  for (int round = 0; round < 2; ++round) {
    loadPage("/colour", kColourPage);
    GtkDialog* dialog = openColourChooser();
    ASSERT_NE(dialog, nullptr) << "round " << round;
    gtk_dialog_response(dialog, round == 0 ? GTK_RESPONSE_CANCEL : GTK_RESPONSE_DELETE_EVENT);
    EXPECT_EQ(windowsLeft(), "");
    // Still undefined means that neither the input nor the change handler ran.
    EXPECT_EQ(evaluate("c.value + ' ' + window.seen"), "#336699 undefined") << "round " << round;
  }
}

}  // namespace
}  // namespace quill::plugin::testing
