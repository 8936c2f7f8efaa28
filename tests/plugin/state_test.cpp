// Failures on the real engine: a certificate that is not trusted, and the page's web process dying.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "platform/async/virtual_time.h"
#include "platform/glib/handles.h"
#include "platform/protocol/quill_pane.h"
#include "plugin/webkit/script_channels.h"
#include "tests/plugin/support/plugin_harness.h"
#include "tests/plugin/support/test_pages.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace quill::test {
namespace {

namespace method = protocol::method;
using channel::List;
using channel::Value;

// Kills the web processes among this process's descendants, as a crash would end them.
int killWebProcesses() {
  std::map<pid_t, pid_t> parentOf;
  std::map<pid_t, std::string> nameOf;
  DIR* proc = opendir("/proc");
  while (dirent* entry = readdir(proc)) {
    const pid_t pid = atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream stat("/proc/" + std::string(entry->d_name) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    nameOf[pid] = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    parentOf[pid] = parent;
  }
  closedir(proc);
  int killed = 0;
  for (const auto& [pid, name] : nameOf) {
    if (name.rfind("WebKitWebProces", 0) != 0) continue;
    for (pid_t p = parentOf[pid]; p > 1; p = parentOf[p])
      if (p == getpid()) {
        kill(pid, SIGKILL);
        ++killed;
        break;
      }
  }
  return killed;
}

class PluginState : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    harness_ = std::make_unique<PluginHarness>();
    harness_->start();
  }

  PluginHarness& h = *harness_;
  static inline std::unique_ptr<PluginHarness> harness_;
};

TEST_F(PluginState, AnUntrustedCertificateIsRefusedAndTheErrorShows) {
  TestPages server(TestPages::Scheme::HttpsSelfSigned);
  quill::testing::LogCapture log;
  h.call(method::kLoadUrl, server.url("/colour.html"));
  h.waitForPage(
      "document.readyState === 'complete' && document.body !== null && "
      "document.body.innerText.length > 0");
  const auto& out = log.text();
  EXPECT_NE(h.eval("document.title"), Value{"Colour"});
  EXPECT_NE(out.find("Refused " + server.url("/colour.html")), std::string::npos) << out;
}

TEST_F(PluginState, ACrashReloadsOnceAndASecondWithinAMinuteShowsAnErrorPage) {
  async::VirtualTime time;
  TestPages server;
  const auto page = "document.title === 'Colour' && !window.marker";
  h.load(server.url("/colour.html"));

  quill::testing::LogCapture log;
  h.call(method::kExecuteJavaScript, List{"window.marker = 1"});
  ASSERT_GT(killWebProcesses(), 0);
  h.waitForPage(page);  // reloaded by itself
  ASSERT_GT(killWebProcesses(), 0);
  h.waitForPage("document.title === 'This page stopped working'");
  EXPECT_NE(log.text().find("crashed: reloading the page"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("crashed again within a minute: showing an error page"),
            std::string::npos)
      << log.text();

  // A minute later a crash is a first one again.
  time.advance(std::chrono::seconds(61));
  h.load(server.url("/colour.html"));
  h.call(method::kExecuteJavaScript, List{"window.marker = 1"});
  log.clear();
  ASSERT_GT(killWebProcesses(), 0);
  h.waitForPage(page);
  EXPECT_NE(log.text().find("crashed: reloading the page"), std::string::npos) << log.text();
  time.advance(std::chrono::seconds(61));  // no crash window left open for the next test
}

// Counts the lines of `text` that hold `line`.
int linesWith(const std::string& text, const std::string& line) {
  int count = 0;
  for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++count;
  return count;
}

TEST_F(PluginState, ThreeCrashesWithinAMinuteLeaveTheErrorPageWhoseReloadButtonWorks) {
  async::VirtualTime time;
  TestPages server;
  const auto colour = "document.title === 'Colour' && !window.marker";
  const auto errorPage =
      "document.title === 'This page stopped working' && !window.marker && "
      "document.getElementById('reload') !== null && "
      "document.getElementById('reload').textContent === 'Reload'";
  h.load(server.url("/colour.html"));

  quill::testing::LogCapture log;
  for (int crash = 1; crash <= 3; ++crash) {
    SCOPED_TRACE("crash " + std::to_string(crash));
    h.call(method::kExecuteJavaScript, List{"window.marker = 1"});
    ASSERT_GT(killWebProcesses(), 0);
    h.waitForPage(crash == 1 ? colour : errorPage);
  }
  // One reload only: the second and third crashes show the error page.
  EXPECT_EQ(linesWith(log.text(), "crashed: reloading the page"), 1) << log.text();
  EXPECT_EQ(linesWith(log.text(), "crashed again within a minute: showing an error page"), 2)
      << log.text();

  // The button, clicked as the program gives the page a click, loads the page again.
  const auto centre = [&](const char* axis) {
    return h.eval("(r => Math.round(r." + std::string(axis) + " + r." +
                  (axis == std::string("x") ? "width" : "height") +
                  " / 2))(document.getElementById('reload').getBoundingClientRect())");
  };
  const Value x = centre("x"), y = centre("y");
  h.call(method::kCursorMove, List{x, y});
  h.call(method::kCursorClickDown, List{x, y});
  h.call(method::kCursorClickUp, List{x, y});
  h.waitForPage(colour);

  // Within the same minute a further crash still shows the error page rather than reloading.
  h.call(method::kExecuteJavaScript, List{"window.marker = 1"});
  ASSERT_GT(killWebProcesses(), 0);
  h.waitForPage(errorPage);
  EXPECT_EQ(linesWith(log.text(), "crashed: reloading the page"), 1) << log.text();

  time.advance(std::chrono::seconds(61));
  EXPECT_EQ(time.pendingTimers(), 0u);
  h.load(server.url("/colour.html"));
}

// The page side of the script channels on a view of its own, with nothing else installed: a post
// waits for the program's answer, and a killed web process takes its posts with it. (The kill ends
// the plug-in's page too, if the tests above made it; it reloads by itself.)
class ScriptChannelPosts : public ::testing::Test {
 protected:
  ScriptChannelPosts()
      : window_(gtk_offscreen_window_new()),
        content_(webkit_user_content_manager_new()),
        view_(WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(content_.get()))),
        channels_(view_, content_.get(),
                  [this](const plugin::ChannelPost& p) { posts_.push_back(p); }) {
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    gtk_widget_show_all(window_);
    channels_.add({"Print"});
  }
  ~ScriptChannelPosts() override { gtk_widget_destroy(window_); }

  void loadAndPost(const std::string& url) {
    channels_.setService(url);
    webkit_web_view_load_uri(view_, url.c_str());
    waitUntil(
        [&] {
          return run("location.href === " + nlohmann::json(url).dump() +
                     " && document.readyState === 'complete' && typeof Print === 'object'") ==
                 "true";
        },
        "the page with its channel");
    run("window.outcome = undefined; Print.postMessage('waits').then(r => outcome = 'ok:' + r, "
        "e => outcome = 'error:' + e); 0");
    waitUntil([&] { return !posts_.empty(); }, "the post");
  }

  // The script's result as text; "" while the page cannot answer.
  std::string run(const std::string& script) {
    struct Outcome {
      bool done = false;
      std::string text;
    };
    auto outcome = std::make_shared<Outcome>();
    webkit_web_view_evaluate_javascript(
        view_, script.c_str(), -1, nullptr, nullptr, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
          std::unique_ptr<std::shared_ptr<Outcome>> out(
              static_cast<std::shared_ptr<Outcome>*>(data));
          glib::GObjectPtr<JSCValue> value(
              webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
          if (value) (*out)->text = glib::takeString(jsc_value_to_string(value.get()));
          (*out)->done = true;
        },
        new std::shared_ptr<Outcome>(outcome));
    waitUntil([&] { return outcome->done; }, "an answer to " + script);
    return outcome->text;
  }

  GtkWidget* window_;
  glib::GObjectPtr<WebKitUserContentManager> content_;
  WebKitWebView* view_;
  std::vector<plugin::ChannelPost> posts_;
  plugin::webkit::ScriptChannels channels_;
};

TEST_F(ScriptChannelPosts, AKilledWebProcessLeavesNothingPending) {
  TestPages server;
  loadAndPost(server.url("/a.html"));
  EXPECT_EQ(channels_.pendingCount(), 1u);

  ASSERT_GT(killWebProcesses(), 0);
  waitUntil([&] { return channels_.pendingCount() == 0; }, "the post to be forgotten");
  // The program's late answer to it finds nothing to settle.
  channels_.answer(false, "late", posts_[0].callbackId, posts_[0].frameId);

  // The page loaded again posts and is answered as before.
  posts_.clear();
  loadAndPost(server.url("/a.html"));
  EXPECT_EQ(channels_.pendingCount(), 1u);
  channels_.answer(false, "answered", posts_[0].callbackId, posts_[0].frameId);
  EXPECT_EQ(channels_.pendingCount(), 0u);
  waitUntil([&] { return run("String(outcome)") == "ok:answered"; }, "the answer in the page");
}

// A restart: two runs of this test program, each with its own plug-in, on one profile. The child
// loads its page from this process's server, so this process waits for it on its loop.
bool runThisProgram(const std::string& test, const std::string& home, const std::string& url) {
  gchar** env = g_get_environ();
  env = g_environ_setenv(env, "QUILL_TEST_HOME", home.c_str(), TRUE);
  env = g_environ_setenv(env, "QUILL_TEST_PROFILE_URL", url.c_str(), TRUE);
  const std::string filter = "--gtest_filter=PluginProfile.DISABLED_" + test;
  const char* argv[] = {"/proc/self/exe", "--gtest_also_run_disabled_tests", filter.c_str(),
                        nullptr};
  GPid child = 0;
  GError* error = nullptr;
  const bool started = g_spawn_async(nullptr, const_cast<gchar**>(argv), env,
                                     G_SPAWN_DO_NOT_REAP_CHILD, nullptr, nullptr, &child, &error);
  g_strfreev(env);
  if (!started) {
    ADD_FAILURE() << "Cannot run " << test << ": " << error->message;
    g_error_free(error);
    return false;
  }
  std::optional<gint> status;
  g_child_watch_add(
      child,
      [](GPid pid, gint wait, gpointer out) {
        *static_cast<std::optional<gint>*>(out) = wait;
        g_spawn_close_pid(pid);
      },
      &status);
  if (!quill::testing::waitFor([&] { return status.has_value(); }, std::chrono::minutes(2))) {
    kill(child, SIGKILL);
    quill::testing::waitFor([&] { return status.has_value(); });
    ADD_FAILURE() << test << " did not end within 2 minutes";
    return false;
  }
  return g_spawn_check_wait_status(*status, nullptr);
}

TEST(PluginProfile, CookiesAndLocalStorageSurviveARestart) {
  TestPages server;
  const quill::testing::TempFolder home("quill-profile");
  const std::string& profile = home.path();
  ASSERT_TRUE(runThisProgram("Write", profile, server.url("/a.html")));
  EXPECT_TRUE(runThisProgram("Read", profile, server.url("/a.html")));
}

// What the engine could not read is set aside, and cookies are kept again from then on.
TEST(PluginProfile, ADamagedCookieDatabaseIsSetAsideAndCookiesAreKeptAgain) {
  TestPages server;
  const quill::testing::TempFolder home("quill-profile");
  const std::string folder = home.path() + "/data/quill";
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/cookies.sqlite") << "not a database";
  ASSERT_TRUE(runThisProgram("Write", home.path(), server.url("/a.html")));
  std::ifstream aside(folder + "/cookies.sqlite.damaged");
  std::string kept;
  std::getline(aside, kept);
  EXPECT_EQ(kept, "not a database");
  EXPECT_TRUE(runThisProgram("Read", home.path(), server.url("/a.html")));
}

TEST(PluginProfile, DISABLED_Write) {
  PluginHarness h;
  h.start();
  h.load(g_getenv("QUILL_TEST_PROFILE_URL"));
  h.call(method::kExecuteJavaScript,
         List{"document.cookie = 'kept=yes; max-age=86400'; localStorage.setItem('kept', 'yes')"});
  h.waitForScript("document.cookie.includes('kept=yes') && localStorage.getItem('kept') === 'yes'");
}

TEST(PluginProfile, DISABLED_Read) {
  PluginHarness h;
  h.start();
  h.load(g_getenv("QUILL_TEST_PROFILE_URL"));
  EXPECT_EQ(h.eval("document.cookie.includes('kept=yes')"), Value{true});
  EXPECT_EQ(h.eval("localStorage.getItem('kept')"), Value{"yes"});
}

}  // namespace
}  // namespace quill::test
