/*
 * Opens alert(), confirm() and prompt() from a loaded page and checks both the GTK dialog that
 * appears and the value the page gets back. Each test loads a page, starts the script call from a
 * page timer, waits for the dialog, responds to it and then checks that no window is left. The
 * tests on repeated dialogs run on virtual time, because whether the silencing check box is
 * offered depends on the pause since the page's last dialog.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/virtual_time.h"
#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

struct ScriptDialogCase {
  std::string name;
  std::string call;     // what the page runs; its result goes to window.answer
  std::string message;  // what the dialog says
  std::string typed;    // prompt only: the text the user leaves in the entry
  // The GTK response id sent to the dialog; GTK_RESPONSE_DELETE_EVENT stands for closing the
  // window without pressing a button.
  int response;
  std::string answer;  // what the page got, as a string
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
// instead of the struct's bytes.
void PrintTo(const ScriptDialogCase& c, std::ostream* out) { *out << c.name; }

class ScriptDialog : public ::testing::TestWithParam<ScriptDialogCase> {};

TEST_P(ScriptDialog, IsModalToTheProgramWindowAndAnswersThePage) {
  const ScriptDialogCase& c = GetParam();
  loadPage("/dialogs", "<title>dialogs</title><p>page");
  // The timer lets evaluate() return before the dialog blocks the script, and the trailing 0 gives
  // it a plain result. String() turns undefined and null into text that can be compared.
  evaluate("setTimeout(() => { window.answer = String(" + c.call + "); }, 0); 0");

  GtkWindow* dialog = waitForWindow([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(dialog), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  gchar* text = nullptr;
  // g_object_get() hands over a copy of the string, so it is freed below.
  g_object_get(dialog, "text", &text, nullptr);
  EXPECT_EQ(text, c.message);
  g_free(text);
  // The title is the page's host, not the "dialogs" that the page calls itself.
  EXPECT_STREQ(gtk_window_get_title(dialog), "127.0.0.1");

  auto entries = findAll(GTK_WIDGET(dialog), GTK_TYPE_ENTRY);
  ASSERT_EQ(entries.size(), c.call.starts_with("prompt") ? 1u : 0u);
  // This replaces the prompt's default, so "Ann" in promptOk becomes "Zoë € ß", which also takes
  // non-ASCII text through to the page and back.
  if (!entries.empty()) gtk_entry_set_text(GTK_ENTRY(entries[0]), c.typed.c_str());
  gtk_dialog_response(GTK_DIALOG(dialog), c.response);

  EXPECT_TRUE(waitForScript("String(window.answer)", c.answer));
  EXPECT_EQ(windowsLeft(), "");
}

// Cancelling and closing a confirm() both give false, while a cancelled prompt() gives null even
// with text in its entry. The names become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDialog,
    ::testing::Values(
        ScriptDialogCase{"alert", "alert('Saved.')", "Saved.", "", GTK_RESPONSE_OK, "undefined"},
        ScriptDialogCase{"confirmOk", "confirm('Delete?')", "Delete?", "", GTK_RESPONSE_OK, "true"},
        ScriptDialogCase{"confirmCancel", "confirm('Delete?')", "Delete?", "", GTK_RESPONSE_CANCEL,
                         "false"},
        ScriptDialogCase{"confirmClosed", "confirm('Delete?')", "Delete?", "",
                         GTK_RESPONSE_DELETE_EVENT, "false"},
        ScriptDialogCase{"promptOk", "prompt('Name?', 'Ann')", "Name?", "Zoë € ß", GTK_RESPONSE_OK,
                         "Zoë € ß"},
        ScriptDialogCase{"promptDefault", "prompt('Name?', 'Ann')", "Name?", "Ann", GTK_RESPONSE_OK,
                         "Ann"},
        ScriptDialogCase{"promptCancel", "prompt('Name?', 'Ann')", "Name?", "typed",
                         GTK_RESPONSE_CANCEL, "null"}),
    [](const auto& info) { return info.param.name; });

// The check box that stops the page's dialogs, if the dialog has it.
GtkToggleButton* silenceBox(GtkWindow* dialog) {
  // Null is a normal result that callers test for; a wrong label fails the test but still returns
  // the box.
  auto boxes = findAll(GTK_WIDGET(dialog), GTK_TYPE_CHECK_BUTTON);
  if (boxes.empty()) return nullptr;
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(boxes[0])),
               "Don't show more dialogs from this page");
  return GTK_TOGGLE_BUTTON(boxes[0]);
}

TEST(ScriptDialogLoop, FromTheSecondDialogInARowThePageCanBeSilencedUntilItNavigates) {
  // Virtual time stands still until it is advanced, so the dialogs below follow one another with
  // no pause however slowly the test runs.
  async::VirtualTime time;
  loadPage("/loop", "<title>loop</title><p>page");
  // window.after is set only when the whole loop and both later calls have returned, so waiting
  // for it shows that nothing still blocks the script.
  evaluate(
      "setTimeout(() => { for (let i = 1; i <= 100; ++i) alert('Again ' + i);"
      " window.after = JSON.stringify([confirm('Sure?'), prompt('Name?', 'Ann')]); }, 0); 0");

  GtkWindow* first = waitForMessageDialog("Again 1");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(silenceBox(first), nullptr) << "a page's first dialog goes without";
  gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);

  GtkWindow* second = waitForMessageDialog("Again 2");
  ASSERT_NE(second, nullptr);
  GtkToggleButton* silence = silenceBox(second);
  ASSERT_NE(silence, nullptr) << "the second one, at once after the first";
  EXPECT_FALSE(gtk_toggle_button_get_active(silence));
  ASSERT_TRUE(xClick(GTK_WIDGET(silence)));
  // The click travels through the X server, so the box changes some time after xClick() returns.
  ASSERT_TRUE(waitUntil([&] { return gtk_toggle_button_get_active(silence); }));
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_OK);

  // The 98 alerts left answer at once, and so do confirm() (false) and prompt() (null).
  EXPECT_TRUE(waitForScript("String(window.after)", "[false,null]"));
  EXPECT_EQ(windowsLeft(), "");

  // A navigation gives the page its dialogs back, from a first one again.
  loadPage("/loop", "<title>loop</title><p>page");
  evaluate("setTimeout(() => { window.answer = confirm('Back?'); }, 0); 0");
  GtkWindow* again = waitForMessageDialog("Back?");
  ASSERT_NE(again, nullptr);
  // No virtual time has passed since the silenced dialogs, so it is the navigation, not a pause,
  // that makes this a first dialog.
  EXPECT_EQ(silenceBox(again), nullptr);
  gtk_dialog_response(GTK_DIALOG(again), GTK_RESPONSE_OK);
  EXPECT_TRUE(waitForScript("String(window.answer)", "true"));
  EXPECT_EQ(windowsLeft(), "");

  // A minute lets timers still waiting run out; one left after that would be set again and again
  // or lie further ahead.
  time.advance(std::chrono::minutes(1));
  EXPECT_EQ(time.pendingTimers(), 0u);
}

struct DialogPauseCase {
  std::string name;
  std::chrono::milliseconds pause;  // between the first dialog's closing and the second's opening
  bool offered;                     // the second has the check box
};

void PrintTo(const DialogPauseCase& c, std::ostream* out) { *out << c.name; }

class ScriptDialogPause : public ::testing::TestWithParam<DialogPauseCase> {};

TEST_P(ScriptDialogPause, DecidesWhetherTheSecondDialogOffersToStopThem) {
  const DialogPauseCase& c = GetParam();
  async::VirtualTime time;
  loadPage("/pause", "<title>pause</title><p>page");
  evaluate("setTimeout(() => alert('First'), 0); 0");
  GtkWindow* first = waitForMessageDialog("First");
  ASSERT_NE(first, nullptr);
  gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);
  EXPECT_EQ(windowsLeft(), "");

  // Time moves only once the first dialog is gone, so the pause counts from its closing.
  time.advance(c.pause);
  evaluate("setTimeout(() => alert('Second'), 0); 0");
  GtkWindow* second = waitForMessageDialog("Second");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(silenceBox(second) != nullptr, c.offered);
  gtk_dialog_response(GTK_DIALOG(second), GTK_RESPONSE_OK);
  EXPECT_EQ(windowsLeft(), "");

  time.advance(std::chrono::minutes(1));
  EXPECT_EQ(time.pendingTimers(), 0u);
}

// The box is still offered after 2 s and no longer after 4 s, so the limit lies between the two.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptDialogPause,
    ::testing::Values(DialogPauseCase{"atOnce", std::chrono::milliseconds(0), true},
                      DialogPauseCase{"twoSecondsLater", std::chrono::seconds(2), true},
                      DialogPauseCase{"fourSecondsLater", std::chrono::seconds(4), false}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quill::plugin::testing
