/*
 * Drives HTTP authentication in the shared view against the test server. A test protects a path,
 * starts the load without waiting for it, finds the login dialog among the visible windows,
 * answers it through GTK and then reads the outcome from the page. The world is shared, so each
 * test ends by checking that no window is left for a later one to find.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/log_capture.h"

namespace quill::plugin::testing {
namespace {

// The widgets belong to GTK and are usable only while the dialog exists. A null dialog means none
// appeared in time, and a null entry that its label was not found.
struct LoginDialog {
  GtkDialog* dialog;
  GtkEntry* user;
  GtkEntry* password;
  std::string text;  // every label, one after the other
};

LoginDialog waitForLogin() {
  // Message dialogs and file choosers are GtkDialogs too, so they are excluded by type.
  GtkWindow* found = waitForWindow([](GtkWindow* w) {
    return GTK_IS_DIALOG(w) && !GTK_IS_MESSAGE_DIALOG(w) && !GTK_IS_FILE_CHOOSER_DIALOG(w);
  });
  if (found == nullptr) return {};
  LoginDialog login{GTK_DIALOG(found), nullptr, nullptr, ""};
  // Entries are found through the label whose mnemonic points at them. The label text is the raw
  // one, so its underscore is part of the comparison.
  for (GtkWidget* label : findAll(GTK_WIDGET(found), GTK_TYPE_LABEL)) {
    std::string text = gtk_label_get_label(GTK_LABEL(label));
    GtkWidget* field = gtk_label_get_mnemonic_widget(GTK_LABEL(label));
    if (text == "_User name") login.user = GTK_ENTRY(field);
    if (text == "_Password") login.password = GTK_ENTRY(field);
    login.text += text + "\n";
  }
  return login;
}

void answer(const LoginDialog& login, const char* user, const char* password, int response) {
  gtk_entry_set_text(login.user, user);
  gtk_entry_set_text(login.password, password);
  gtk_dialog_response(login.dialog, response);
}

TEST(HttpAuth, AsksOverTheProgramWindowWithAHiddenPasswordAndLogsIn) {
  World& w = world();
  w.server.protect("/members", "ann", "s3cret");
  w.server.serve("/members", Response("<title>in</title>welcome"));
  ::testing::internal::CaptureStdout();
  quill::testing::LogCapture log;
  // loadPage() would wait for a load that cannot finish until the dialog is answered.
  webkit_web_view_load_uri(w.view, w.server.url("/members").c_str());

  LoginDialog login = waitForLogin();
  ASSERT_NE(login.dialog, nullptr);
  ASSERT_NE(login.user, nullptr);
  ASSERT_NE(login.password, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(login.dialog)), w.parent);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(login.dialog)));
  EXPECT_FALSE(gtk_entry_get_visibility(login.password));
  EXPECT_TRUE(gtk_entry_get_visibility(login.user));
  EXPECT_NE(login.text.find("127.0.0.1"), std::string::npos) << login.text;
  EXPECT_NE(login.text.find("/members"), std::string::npos) << "the realm: " << login.text;

  answer(login, "ann", "wrong", GTK_RESPONSE_OK);
  LoginDialog retry = waitForLogin();
  ASSERT_NE(retry.dialog, nullptr);
  EXPECT_NE(retry.text.find("not accepted"), std::string::npos) << retry.text;
  answer(retry, "ann", "s3cret", GTK_RESPONSE_OK);

  EXPECT_TRUE(waitForScript("document.body.textContent", "welcome"));
  EXPECT_EQ(windowsLeft(), "");
  std::string printed = ::testing::internal::GetCapturedStdout();
  std::fputs(printed.c_str(), stdout);  // failures above were printed into the capture
  // Neither the accepted password nor the refused one may reach standard output or the log.
  for (const std::string& said : {printed, log.text()}) {
    EXPECT_EQ(said.find("s3cret"), std::string::npos) << said;
    EXPECT_EQ(said.find("wrong"), std::string::npos) << said;
  }
}

TEST(HttpAuth, CancelledShowsWhatTheServerSaysToARefusal) {
  World& w = world();
  w.server.protect("/staff", "bob", "pw");
  w.server.serve("/staff", Response("staff only"));
  webkit_web_view_load_uri(w.view, w.server.url("/staff").c_str());
  LoginDialog login = waitForLogin();
  ASSERT_NE(login.dialog, nullptr);
  // Counted before the answer, so that only a load finishing after it ends the wait.
  int loads = w.finishedLoads;
  answer(login, "bob", "", GTK_RESPONSE_CANCEL);
  EXPECT_TRUE(waitUntil([&] { return w.finishedLoads > loads; }));
  // The trailing space is the separator followed by an empty body: "staff only" was not served.
  EXPECT_EQ(evaluate("location.pathname + ' ' + document.body.textContent"), "/staff ");
  EXPECT_EQ(windowsLeft(), "");
}

TEST(HttpAuth, LeavingThePageTakesTheQuestionDown) {
  World& w = world();
  w.server.protect("/private", "cy", "pw");
  webkit_web_view_load_uri(w.view, w.server.url("/private").c_str());
  ASSERT_NE(waitForLogin().dialog, nullptr);
  // The dialog is left unanswered; only the new load can take it down.
  loadPage("/elsewhere", "elsewhere");
  EXPECT_EQ(windowsLeft(), "");
}

}  // namespace
}  // namespace quill::plugin::testing
