#include <gtest/gtest.h>

#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

struct ScriptDialogCase {
  std::string name;
  std::string call;     // what the page runs; its result goes to window.answer
  std::string message;  // what the dialog says
  std::string typed;    // prompt only: the text the user leaves in the entry
  int response;
  std::string answer;  // what the page got, as a string
};

void PrintTo(const ScriptDialogCase& c, std::ostream* out) { *out << c.name; }

class ScriptDialog : public ::testing::TestWithParam<ScriptDialogCase> {};

TEST_P(ScriptDialog, IsModalToTheProgramWindowAndAnswersThePage) {
  const ScriptDialogCase& c = GetParam();
  loadPage("/dialogs", "<title>dialogs</title><p>page");
  evaluate("setTimeout(() => { window.answer = String(" + c.call + "); }, 0); 0");

  GtkWindow* dialog = waitForWindow([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(dialog), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(dialog));
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  EXPECT_EQ(text, c.message);
  g_free(text);
  EXPECT_STREQ(gtk_window_get_title(dialog), "127.0.0.1");

  auto entries = findAll(GTK_WIDGET(dialog), GTK_TYPE_ENTRY);
  ASSERT_EQ(entries.size(), c.call.starts_with("prompt") ? 1u : 0u);
  if (!entries.empty()) gtk_entry_set_text(GTK_ENTRY(entries[0]), c.typed.c_str());
  gtk_dialog_response(GTK_DIALOG(dialog), c.response);

  EXPECT_TRUE(waitForScript("String(window.answer)", c.answer));
  EXPECT_EQ(windowsLeft(), "");
}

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

}  // namespace
}  // namespace quill::plugin::testing
