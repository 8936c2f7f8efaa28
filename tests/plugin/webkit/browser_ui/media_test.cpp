// The camera, the microphone and the screen on the real engine, from its mock capture devices: the
// question over the program's window, answered with real X clicks and keys, remembered in the
// profile's file for each origin and device; the page reads the tracks it got or the error.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plugin/webkit/browser_ui/media_permissions.h"
#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace quill::plugin::testing {
namespace {

using webkit::browser_ui::MediaDevice;
using webkit::browser_ui::MediaPermissions;
using webkit::browser_ui::mediaPermissionsOf;
using webkit::browser_ui::SiteAnswer;

// The page reports what its request got: the kinds of its tracks ("audio,video"), or the error's
// name.
constexpr const char* kPage = R"(<title>Call</title><p>call<script>
  window.got = null;
  async function ask(constraints, screen) {
    try {
      const stream = screen ? await navigator.mediaDevices.getDisplayMedia(constraints)
                            : await navigator.mediaDevices.getUserMedia(constraints);
      window.got = stream.getTracks().map(t => t.kind).sort().join();
      stream.getTracks().forEach(t => t.stop());
    } catch (e) {
      window.got = e.name;
    }
  }
  async function state(name) {
    return (await navigator.permissions.query({name})).state;
  }
</script>)";

// Loads the page from `site` in the capture view and makes its request; the answer shows in
// window.got. The engine starts a request only while the page has the keyboard focus.
void request(PageServer& site, const std::string& constraints, bool screen = false) {
  WebKitWebView* view = captureView();
  loadPage(view, site, "/call", kPage);
  focusCaptureView();
  ASSERT_TRUE(waitForScript("document.hasFocus()", "true", view));
  evaluate("ask(" + constraints + ", " + (screen ? "true" : "false") + "); 0", view);
}

// Waits until the page's request got `expected`.
bool gets(const std::string& expected) {
  return waitForScript("String(window.got)", expected, captureView());
}

GtkWindow* waitForQuestion() {
  return waitForWindow([](GtkWindow* w) { return GTK_IS_MESSAGE_DIALOG(w); });
}

std::string textOf(GtkWindow* dialog) {
  gchar* text = nullptr;
  g_object_get(dialog, "text", &text, nullptr);
  std::string result = text != nullptr ? text : "";
  g_free(text);
  return result;
}

// What the profile's file says of `origin` for `group` ("Camera", "Microphone"): "Allowed",
// "Blocked" or "".
std::string storedAnswer(const std::string& group, const std::string& origin) {
  GKeyFile* file = g_key_file_new();
  std::string answer;
  if (g_key_file_load_from_file(file, testHome().mediaPermissions.c_str(), G_KEY_FILE_NONE,
                                nullptr)) {
    for (const char* key : {"Allowed", "Blocked"}) {
      gchar** list = g_key_file_get_string_list(file, group.c_str(), key, nullptr, nullptr);
      for (gchar** it = list; it != nullptr && *it != nullptr; ++it)
        if (origin == *it) answer = key;
      g_strfreev(list);
    }
  }
  g_key_file_free(file);
  return answer;
}

class Media : public ::testing::Test {
 protected:
  void TearDown() override {
    // A page left capturing would keep the devices.
    loadPage(captureView(), world().server, "/idle", "<title>idle</title><p>idle");
    endCapture();
    EXPECT_EQ(windowsLeft(), "");
  }
};

enum class Answer { ClickAllow, ClickBlock, KeyAllow, KeyEscape };

struct QuestionCase {
  std::string name;
  std::string constraints;
  std::string question;  // with %s for the origin
  Answer answer;
  std::string got;                 // what the page's request got
  std::string camera, microphone;  // what the file says then
  std::string cameraState;         // navigator.permissions.query({name: 'camera'}) afterwards
};

void PrintTo(const QuestionCase& c, std::ostream* out) { *out << c.name; }

class MediaQuestion : public Media, public ::testing::WithParamInterface<QuestionCase> {};

std::string withOrigin(std::string text, const std::string& origin) {
  return text.replace(text.find("%s"), 2, origin);
}

void give(GtkWindow* question, Answer answer) {
  switch (answer) {
    case Answer::ClickAllow:
      EXPECT_TRUE(xClick(buttonLabelled(question, "_Allow")));
      return;
    case Answer::ClickBlock:
      EXPECT_TRUE(xClick(buttonLabelled(question, "_Block")));
      return;
    case Answer::KeyAllow:
    case Answer::KeyEscape:
      // With no window manager to give the new dialog the focus, the capture view's window keeps
      // it.
      gtk_window_present(question);
      ASSERT_TRUE(waitUntil([&] { return gtk_window_is_active(question); }))
          << "the question's focus";
      pressKey(answer == Answer::KeyAllow ? "alt+a" : "Escape");
      return;
  }
}

TEST_P(MediaQuestion, IsAskedOncePerSiteAndDeviceOverTheWindowAndRemembered) {
  const QuestionCase& c = GetParam();
  PageServer site;  // an origin of its own
  const std::string origin = site.url("");
  request(site, c.constraints);

  GtkWindow* question = waitForQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(question), world().parent);
  EXPECT_TRUE(gtk_window_get_modal(question));
  EXPECT_EQ(textOf(question), withOrigin(c.question, origin));
  give(question, c.answer);
  EXPECT_TRUE(gets(c.got));
  EXPECT_EQ(windowsLeft(), "");
  EXPECT_EQ(storedAnswer("Camera", origin), c.camera);
  EXPECT_EQ(storedAnswer("Microphone", origin), c.microphone);

  // The same site's next page gets the remembered answer without a question (which would hold
  // it); one that was not answered is asked again.
  request(site, c.constraints);
  if (c.camera.empty() && c.microphone.empty()) {
    GtkWindow* again = waitForQuestion();
    ASSERT_NE(again, nullptr);
    gtk_window_close(again);
  }
  EXPECT_TRUE(gets(c.got));
  EXPECT_EQ(windowsLeft(), "");
  evaluate("state('camera').then(s => window.cameraState = s); 0", captureView());
  EXPECT_TRUE(waitForScript("String(window.cameraState)", c.cameraState, captureView()));

  // Another site is asked.
  PageServer other;
  request(other, c.constraints);
  GtkWindow* otherQuestion = waitForQuestion();
  ASSERT_NE(otherQuestion, nullptr);
  EXPECT_EQ(textOf(otherQuestion), withOrigin(c.question, other.url("")));
  gtk_window_close(otherQuestion);
  EXPECT_TRUE(gets("NotAllowedError"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaQuestion,
    ::testing::Values(QuestionCase{"both", "{audio: true, video: true}",
                                   "Allow %s to use your camera and microphone?",
                                   Answer::ClickAllow, "audio,video", "Allowed", "Allowed",
                                   "granted"},
                      QuestionCase{"cameraBlocked", "{video: true}", "Allow %s to use your camera?",
                                   Answer::ClickBlock, "NotAllowedError", "Blocked", "", "denied"},
                      QuestionCase{"microphoneByItsKey", "{audio: true}",
                                   "Allow %s to use your microphone?", Answer::KeyAllow, "audio",
                                   "", "Allowed", "prompt"},
                      // Closed without an answer: refused, and nothing remembered.
                      QuestionCase{"closed", "{audio: true, video: true}",
                                   "Allow %s to use your camera and microphone?", Answer::KeyEscape,
                                   "NotAllowedError", "", "", "prompt"}),
    [](const auto& info) { return info.param.name; });

// An answer for one device does not answer for the other: a site allowed the microphone is asked
// for the camera, and one that blocked the camera is refused both at once.
TEST_F(Media, EachDeviceIsAnsweredForItself) {
  PageServer site;
  const std::string origin = site.url("");
  MediaPermissions& remembered = *mediaPermissionsOf(webkit_web_view_get_context(world().view));
  remembered.remember(MediaDevice::Microphone, origin, SiteAnswer::Allowed);
  request(site, "{audio: true}");
  EXPECT_TRUE(gets("audio"));

  request(site, "{audio: true, video: true}");
  GtkWindow* question = waitForQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(textOf(question), "Allow " + origin + " to use your camera and microphone?");
  EXPECT_TRUE(xClick(buttonLabelled(question, "_Block")));
  EXPECT_TRUE(gets("NotAllowedError"));
  EXPECT_EQ(storedAnswer("Camera", origin), "Blocked");
  EXPECT_EQ(storedAnswer("Microphone", origin), "Blocked");
}

// Sharing the screen is asked each time and never remembered.
TEST_F(Media, TheScreenIsAskedEachTime) {
  PageServer site;
  const std::string origin = site.url("");
  for (Answer answer : {Answer::ClickAllow, Answer::ClickBlock}) {
    request(site, "{video: true}", true);
    GtkWindow* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(textOf(question), "Allow " + origin + " to share your screen?");
    give(question, answer);
    EXPECT_TRUE(gets(answer == Answer::ClickAllow ? "video" : "NotAllowedError"));
    EXPECT_EQ(storedAnswer("Camera", origin), "");
  }
}

// A file damaged by hand is said in the log, and every site is asked again; the next answer
// writes it whole again.
TEST_F(Media, ADamagedFileIsLoggedAndEverySiteAskedAgain) {
  const quill::testing::TempFolder folder("quill-media-permissions");
  const std::string file = folder.path() + "/media-permissions";
  PageServer site;
  const std::string origin = site.url("");
  std::ofstream(file) << "[Camera]\nAllowed=" << origin << ";\n\x01[[[";
  WebKitWebContext* context = webkit_web_view_get_context(world().view);
  quill::testing::LogCapture log;
  webkit::browser_ui::rememberMediaPermissions(context, file);
  EXPECT_NE(log.text().find("The camera and microphone permissions in " + file + " cannot be read"),
            std::string::npos)
      << log.text();

  request(site, "{video: true}");
  GtkWindow* question = waitForQuestion();
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(xClick(buttonLabelled(question, "_Allow")));
  EXPECT_TRUE(gets("video"));
  MediaPermissions again(file);
  EXPECT_EQ(again.of(MediaDevice::Camera, origin), SiteAnswer::Allowed);
  webkit::browser_ui::rememberMediaPermissions(context, testHome().mediaPermissions);
}

struct FileCase {
  std::string name;
  std::string content;            // the file as found at start
  std::string logged;             // what the log says of it, "" for nothing
  SiteAnswer camera, microphone;  // for https://a.example
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

class MediaPermissionsFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(MediaPermissionsFile, IsReadAtStart) {
  const FileCase& c = GetParam();
  const quill::testing::TempFolder folder("quill-media-permissions");
  const std::string file = folder.path() + "/media-permissions";
  std::ofstream(file) << c.content;
  quill::testing::LogCapture log;
  MediaPermissions permissions(file);
  if (c.logged.empty())
    EXPECT_EQ(log.text(), "");
  else
    EXPECT_NE(log.text().find(c.logged), std::string::npos) << log.text();
  EXPECT_EQ(permissions.of(MediaDevice::Camera, "https://a.example"), c.camera);
  EXPECT_EQ(permissions.of(MediaDevice::Microphone, "https://a.example"), c.microphone);
  EXPECT_EQ(permissions.of(MediaDevice::Camera, "https://asked.example"), SiteAnswer::Ask);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MediaPermissionsFile,
    ::testing::Values(
        FileCase{"answers",
                 "[Camera]\nAllowed=https://a.example;\n[Microphone]\nBlocked=https://a.example;\n",
                 "", SiteAnswer::Allowed, SiteAnswer::Blocked},
        // The notifications' group is not the camera's.
        FileCase{"otherGroup", "[Notifications]\nAllowed=https://a.example;\n", "", SiteAnswer::Ask,
                 SiteAnswer::Ask},
        FileCase{"damaged", "[Camera]\nAllowed=https://a.example;\n\x01[[[", "cannot be read",
                 SiteAnswer::Ask, SiteAnswer::Ask},
        FileCase{"notAnOrigin", "[Camera]\nAllowed=https://a.example/call;https://a.example;\n",
                 "name \"https://a.example/call\", which is not an origin: ignored",
                 SiteAnswer::Allowed, SiteAnswer::Ask}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace quill::plugin::testing
