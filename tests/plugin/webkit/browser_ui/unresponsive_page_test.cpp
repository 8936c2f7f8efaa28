// A page whose script does not yield, on the real engine: the question, its answers, and its going
// away when the page answers again.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/async/virtual_time.h"
#include "tests/plugin/webkit/browser_ui/harness.h"

namespace quill::plugin::testing {
namespace {

using std::chrono::seconds;

constexpr const char* kQuestion = "The page is not responding";

// The question on screen now, or nullptr.
GtkWindow* questionShown() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* it = all; it != nullptr; it = it->next) {
    auto* window = GTK_WINDOW(it->data);
    if (!GTK_IS_MESSAGE_DIALOG(window) || !gtk_widget_get_visible(GTK_WIDGET(window))) continue;
    gchar* text = nullptr;
    g_object_get(window, "text", &text, nullptr);
    if (text != nullptr && std::string(text) == kQuestion) found = window;
    g_free(text);
  }
  g_list_free(all);
  return found;
}

bool responsive() { return webkit_web_view_get_is_web_process_responsive(world().view); }

class UnresponsivePage : public ::testing::Test {
 protected:
  // A page that runs `onClick` when clicked, and a mark that only this document has.
  void loadBusyPage(const std::string& onClick) {
    loadPage("/busy", "<title>busy</title><body style=\"height:100%\" onclick=\"" + onClick +
                          "\"><p>busy page</body>");
    evaluate("window.marker = 'kept'; 0");
  }

  // Clicks the page into its loop, then waits until the engine says that it does not answer: the
  // click's release is what it waits for an answer to.
  void clickIntoLoop() {
    ASSERT_TRUE(responsive());
    click(20, 20);
    ASSERT_TRUE(waitUntil([] { return !responsive(); }, 30)) << "the engine's report";
  }

  // After the engine's report, the question comes once it has stood for 5 s.
  GtkWindow* askedAfterFiveSeconds() {
    time.advance(seconds(4));
    EXPECT_EQ(questionShown(), nullptr) << "asked too early";
    time.advance(seconds(1));
    GtkWindow* question = waitForMessageDialog(kQuestion);
    EXPECT_NE(question, nullptr);
    if (question != nullptr) {  // its text wrapped to fit in the window
      waitForFrame(GTK_WIDGET(question));
      int parentWidth = 0, width = 0;
      gtk_window_get_size(world().parent, &parentWidth, nullptr);
      gtk_window_get_size(question, &width, nullptr);
      EXPECT_LE(width, parentWidth - 16);
    }
    return question;
  }

  // The page is back: it answers a script, and is the same document ("kept") or a new one
  // ("undefined").
  void expectPageAnswers(const std::string& marker) {
    EXPECT_TRUE(waitUntil([] { return responsive(); }, 30));
    EXPECT_TRUE(waitForScript("document.readyState + ' ' + document.title + ' ' + window.marker",
                              "complete busy " + marker));
  }

  void TearDown() override {
    EXPECT_EQ(windowsLeft(), "");
    time.advance(std::chrono::minutes(1));
    EXPECT_EQ(time.pendingTimers(), 0u);
  }

  async::VirtualTime time;
};

TEST_F(UnresponsivePage, AnEndlessLoopIsAskedAboutAndReturnChoosesReload) {
  loadBusyPage("for (;;) {}");
  clickIntoLoop();
  GtkWindow* question = askedAfterFiveSeconds();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(question), world().parent);
  // Not modal: the program's window, its own buttons included, takes input meanwhile.
  EXPECT_FALSE(gtk_window_get_modal(question));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  ASSERT_NE(buttonLabelled(question, "_Wait"), nullptr);
  ASSERT_NE(buttonLabelled(question, "_Reload"), nullptr);

  ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(question); })) << "the question's focus";
  pressKey("Return");
  EXPECT_TRUE(waitUntil([] { return questionShown() == nullptr; }));
  expectPageAnswers("undefined");  // reloaded, in a new web process
}

TEST_F(UnresponsivePage, WaitKeepsThePageAndAsksAgainIfItStillDoesNotAnswer) {
  loadBusyPage("for (;;) {}");
  clickIntoLoop();
  GtkWindow* question = askedAfterFiveSeconds();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(xClick(buttonLabelled(question, "_Wait")));
  EXPECT_TRUE(waitUntil([] { return questionShown() == nullptr; }));

  question = askedAfterFiveSeconds();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(xClick(buttonLabelled(question, "_Reload")));
  EXPECT_TRUE(waitUntil([] { return questionShown() == nullptr; }));
  expectPageAnswers("undefined");
}

// The loops end on their own, some seconds after the engine has reported them.
TEST_F(UnresponsivePage, AfterWaitThePageThatAnswersAgainIsKept) {
  loadBusyPage("const end = Date.now() + 10000; while (Date.now() < end) {}");
  clickIntoLoop();
  GtkWindow* question = askedAfterFiveSeconds();
  ASSERT_NE(question, nullptr);
  ASSERT_TRUE(xClick(buttonLabelled(question, "_Wait")));
  EXPECT_TRUE(waitUntil([] { return questionShown() == nullptr; }));
  expectPageAnswers("kept");
  time.advance(seconds(5));
  EXPECT_EQ(questionShown(), nullptr) << "the page answers: not asked again";
}

TEST_F(UnresponsivePage, TheQuestionGoesAwayWhenThePageAnswersAgain) {
  loadBusyPage("const end = Date.now() + 10000; while (Date.now() < end) {}");
  clickIntoLoop();
  ASSERT_NE(askedAfterFiveSeconds(), nullptr);
  EXPECT_TRUE(waitUntil([] { return questionShown() == nullptr; }, 30));
  expectPageAnswers("kept");
}

}  // namespace
}  // namespace quill::plugin::testing
