// Our dialogs fit in the program's 400 px window, their texts wrapped, in English and in French:
// browser_ui_french_test runs these cases again with the French catalogue.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/async/virtual_time.h"
#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

// Looks only at how LANGUAGE begins: "fr" and "fr_CA:en" give true, while "en:fr" or an unset
// variable give false and so the English texts.
bool french() {
  const char* language = std::getenv("LANGUAGE");
  return language != nullptr && std::string(language).starts_with("fr");
}

struct FitCase {
  std::string name;
  // Brings the dialog up and returns it, or nullptr.
  std::function<GtkWindow*()> open;
  // A label of the dialog or of one of its buttons, as shown in each language.
  std::string english, french;
};

// gtest finds this by argument-dependent lookup, so it must stay in FitCase's namespace; without
// it a failure would print the struct's bytes.
void PrintTo(const FitCase& c, std::ostream* out) { *out << c.name; }

// Every label of `dialog`, buttons' included.
std::string labelsOf(GtkWindow* dialog) {
  std::string all;
  // gtk_label_get_label keeps mnemonic underscores, which gtk_label_get_text would drop, and the
  // expected "_OK" would then not be found.
  for (GtkWidget* label : findAll(GTK_WIDGET(dialog), GTK_TYPE_LABEL))
    all += std::string(gtk_label_get_label(GTK_LABEL(label))) + "\n";
  return all;
}

GtkWindow* messageDialog() {
  return waitForWindow([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
}

// Stands inside a single-quoted JavaScript string in the cases below, so it must hold no
// apostrophe, backslash or line break.
const std::string kLongText(
    "Your changes to this document have not been saved yet, and the connection to the server was "
    "lost a moment ago; they are kept in this page until it comes back, so do not close it.");

class DialogFits : public ::testing::TestWithParam<FitCase> {
 protected:
  void TearDown() override {
    // The answer has to come before the window check, which expects no window to be left. open_ is
    // still null when the case brought no dialog up.
    if (open_ != nullptr) gtk_dialog_response(GTK_DIALOG(open_), GTK_RESPONSE_CANCEL);
    endCapture();
    EXPECT_EQ(windowsLeft(), "");
    time_.advance(std::chrono::minutes(1));
  }
  GtkWidget* open_ = nullptr;  // answered at the end
  async::VirtualTime time_;
};

TEST_P(DialogFits, InTheProgramWindowInItsLanguage) {
  const FitCase& c = GetParam();
  GtkWindow* dialog = c.open();
  ASSERT_NE(dialog, nullptr);
  // Kept as soon as it is known to exist, so that TearDown answers the dialog even if a check
  // below fails.
  open_ = GTK_WIDGET(dialog);
  waitForFrame(GTK_WIDGET(dialog));
  int parentWidth = 0, width = 0, height = 0;
  gtk_window_get_size(world().parent, &parentWidth, nullptr);
  gtk_window_get_size(dialog, &width, &height);
  // Leaves at least 16 px of the parent's width free: with a 400 px parent, 384 passes and 385
  // fails.
  EXPECT_LE(width, parentWidth - 16) << labelsOf(dialog);
  EXPECT_GT(height, 0);
  const std::string& expected = french() ? c.french : c.english;
  EXPECT_NE(labelsOf(dialog).find(expected), std::string::npos) << "no \"" << expected << "\" in\n"
                                                                << labelsOf(dialog);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DialogFits,
    ::testing::Values(FitCase{"aLongAlert",
                              [] {
                                loadPage("/fit", "<title>fit</title><p>page");
                                // alert() holds the page's script until it is answered. From a
                                // timer it runs after the evaluated script has already ended with
                                // the value 0.
                                evaluate("setTimeout(() => alert('" + kLongText + "'), 0); 0");
                                return messageDialog();
                              },
                              "_OK", "_Valider"},
                      FitCase{"aSecondDialogWithItsSilenceBox",
                              [] {
                                loadPage("/fit", "<title>fit</title><p>page");
                                // confirm() cannot start until alert() has returned, so the first
                                // dialog must be answered before the second one appears.
                                evaluate("setTimeout(() => { alert('one'); confirm('" + kLongText +
                                         "'); }, 0); 0");
                                GtkWindow* first = waitForMessageDialog("one");
                                if (first == nullptr) return first;
                                gtk_dialog_response(GTK_DIALOG(first), GTK_RESPONSE_OK);
                                // Waits for the text, as messageDialog() would also accept the
                                // first dialog if it were still up.
                                return waitForMessageDialog(kLongText);
                              },
                              "Don't show more dialogs from this page",
                              "Ne plus afficher de boîtes de dialogue de cette page"},
                      FitCase{
                          "theHttpLogin",
                          [] {
                            World& w = world();
                            w.server.protect("/fit-members", "ann", "s3cret");
                            w.server.serve("/fit-members", Response("<title>in</title>welcome"));
                            webkit_web_view_load_uri(w.view, w.server.url("/fit-members").c_str());
                            // Message dialogs and file choosers are GtkDialogs too, so both are
                            // ruled out to leave the login.
                            return waitForWindow([](GtkWindow* w) {
                              return GTK_IS_DIALOG(w) && !GTK_IS_MESSAGE_DIALOG(w) &&
                                     !GTK_IS_FILE_CHOOSER_DIALOG(w);
                            });
                          },
                          "asks for a user name and password", "demande un nom d’utilisateur"},
                      FitCase{"theCameraQuestion",
                              [] {
                                WebKitWebView* view = captureView();
                                loadPage(view, world().server, "/fit", "<title>fit</title>");
                                focusCaptureView();
                                // The camera is asked for once the document has the focus. The
                                // cast gives this return the same type as the last one, which the
                                // lambda's deduced return type requires.
                                if (!waitForScript("document.hasFocus()", "true", view))
                                  return static_cast<GtkWindow*>(nullptr);
                                // The catch keeps a refusal from becoming an unhandled rejection,
                                // and the final 0 makes the script's value a number rather than a
                                // promise.
                                evaluate(
                                    "navigator.mediaDevices.getUserMedia("
                                    "{audio: true, video: true}).catch(() => {}); 0",
                                    view);
                                return messageDialog();
                              },
                              "The answer is remembered for this site.",
                              "La réponse est retenue pour ce site."}));

}  // namespace
}  // namespace quill::plugin::testing
