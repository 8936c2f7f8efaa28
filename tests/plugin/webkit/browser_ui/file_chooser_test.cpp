/*
 * Clicks a real file input in the page, answers the GTK chooser that opens, and asks the page's
 * script what it received. Both tests load the same page before opening the chooser, and check
 * that no window stays behind after the answer.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

// The input starts at (10, 10) and is 200 by 30, so openChooser's click at (50, 25) lands inside
// it.
const char kUploadPage[] = R"html(<style>body{margin:0} input{position:absolute;left:10px;top:10px;
width:200px;height:30px}</style><input type=file id=f accept="text/plain"
onchange="window.chosen=[...f.files].map(x => x.name + ':' + x.size).join(',')">)html";

GtkFileChooser* openChooser() {
  click(50, 25);
  GtkWindow* dialog = waitForWindow([](GtkWindow* w) { return GTK_IS_FILE_CHOOSER_DIALOG(w); });
  return dialog != nullptr ? GTK_FILE_CHOOSER(dialog) : nullptr;
}

TEST(FileChooser, IsModalToTheProgramWindowAndHandsTheChosenFileToThePage) {
  std::string file = testHome().root + "/notes.txt";
  std::ofstream(file) << "twelve bytes";
  loadPage("/upload", kUploadPage);

  GtkFileChooser* chooser = openChooser();
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(chooser)), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(chooser)));
  EXPECT_EQ(gtk_file_chooser_get_action(chooser), GTK_FILE_CHOOSER_ACTION_OPEN);
  EXPECT_FALSE(gtk_file_chooser_get_select_multiple(chooser));
  ASSERT_NE(gtk_file_chooser_get_filter(chooser), nullptr) << "the page's accept= list";

  gtk_file_chooser_select_filename(chooser, file.c_str());
  // GTK loads the chooser's folder asynchronously; accepting before the selection can be read back
  // could hand over no file.
  ASSERT_TRUE(waitUntil([&] {
    gchar* selected = gtk_file_chooser_get_filename(chooser);
    bool done = selected != nullptr && file == selected;
    g_free(selected);
    return done;
  }));
  gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
  // "twelve bytes" is written without a newline, hence size 12.
  EXPECT_TRUE(waitForScript("String(window.chosen)", "notes.txt:12"));
  EXPECT_EQ(windowsLeft(), "");
}

TEST(FileChooser, CancelledLeavesTheFieldEmptyAndCanOpenAgain) {
  loadPage("/upload", kUploadPage);
  for (int round = 0; round < 2; ++round) {
    GtkFileChooser* chooser = openChooser();
    ASSERT_NE(chooser, nullptr) << "round " << round;
    gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_CANCEL);
    EXPECT_EQ(windowsLeft(), "");
  }
  // Cancelling fires no change event, so window.chosen was never set.
  EXPECT_EQ(evaluate("f.files.length + ' ' + window.chosen"), "0 undefined");
}

}  // namespace
}  // namespace quill::plugin::testing
