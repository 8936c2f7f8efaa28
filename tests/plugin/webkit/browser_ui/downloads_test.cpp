/*
 * Loads responses from the test's server in the real web view and checks what a download leaves
 * behind: the lines logged and the files in the download folder. The download() helper carries
 * each of these tests: it serves the response, loads its address, waits for the engine's
 * "finished" signal and returns the log text. The fixture points the shared test home at a folder
 * per test and puts the usual one back afterwards. The last two tests need no engine and call the
 * naming functions directly with tables of names.
 */
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "plugin/webkit/browser_ui/download_names.h"
#include "tests/plugin/webkit/browser_ui/harness.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace quill::plugin::testing {
namespace {

using quill::testing::filesIn;
using quill::testing::readFile;

using webkit::browser_ui::freePath;
using webkit::browser_ui::pathTaken;
using webkit::browser_ui::safeFileName;

// Serves `response` at `path`, loads it, and waits until the engine says its download ended;
// returns what was logged meanwhile.
std::string download(const std::string& path, Response response) {
  World& w = world();
  w.server.serve(path, std::move(response));
  bool ended = false;
  // The download object does not exist until the engine starts it, so "finished" is connected from
  // inside this handler. WebKit emits "finished" after a failure as well, so a failed download
  // also ends the wait.
  gulong started = g_signal_connect(
      webkit_web_view_get_context(w.view), "download-started",
      G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* download, gpointer ended) {
        // Swapped, so that the flag's address arrives as the first argument and the callback needs
        // no other.
        g_signal_connect_swapped(
            download, "finished",
            G_CALLBACK(+[](gpointer ended) { *static_cast<bool*>(ended) = true; }), ended);
      }),
      &ended);
  // Set up before the load, so that the line announcing the start is caught too.
  quill::testing::LogCapture log;
  webkit_web_view_load_uri(w.view, w.server.url(path).c_str());
  bool met = waitUntil([&] { return ended; });
  // The handler holds the address of the local flag, so it must not stay on the context, where a
  // later download would write through it.
  g_signal_handler_disconnect(webkit_web_view_get_context(w.view), started);
  // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; the
  // log is returned even after a timeout.
  EXPECT_TRUE(met) << "no download of " << path;
  return log.text();
}

// Each test downloads into a folder of its own, named for it.
class Downloads : public ::testing::Test {
 protected:
  void SetUp() override {
    folder =
        testHome().root + "/" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    testHome().setDownloadFolder(folder);
  }
  void TearDown() override {
    dismissDownloadRows();
    testHome().setDownloadFolder(testHome().downloads);
  }
  std::string folder;
};

// The attachment header makes the engine save a text it could otherwise display. The name goes
// between the quotes unescaped, so it must not contain a quote itself.
Response attachment(const std::string& body, const std::string& filename) {
  return Response(body, "text/plain")
      .header("Content-Disposition", "attachment; filename=\"" + filename + "\"");
}

TEST_F(Downloads, LandInTheDownloadFolderUnderAFreeNameAndAreAnnounced) {
  const std::string from = world().server.url("/report");

  // The whole log is compared, so any further line logged during the download fails the test.
  EXPECT_EQ(download("/report", attachment("first", "report.txt")),
            "Download started: " + folder + "/report.txt from " + from + "\n" +
                "Download finished: " + folder + "/report.txt\n");
  EXPECT_EQ(readFile(folder + "/report.txt"), "first");

  // A second file of that name does not replace the first.
  EXPECT_EQ(download("/report", attachment("second", "report.txt")),
            "Download started: " + folder + "/report (1).txt from " + from + "\n" +
                "Download finished: " + folder + "/report (1).txt\n");
  EXPECT_EQ(readFile(folder + "/report.txt"), "first");
  EXPECT_EQ(readFile(folder + "/report (1).txt"), "second");
  // The exact set of names also shows that no working file was left beside the two reports.
  EXPECT_EQ(filesIn(folder), (std::set<std::string>{"report.txt", "report (1).txt"}));
}

// The engine writes into "<name>.wkdownload" first, replacing such a file, and deletes it when
// the download fails.
TEST_F(Downloads, AFileOfTheEnginesWorkingNameIsLeftAlone) {
  // std::ofstream creates no folders, so this one has to exist before the user's file is put in
  // it.
  g_mkdir_with_parents(folder.c_str(), 0700);
  std::ofstream(folder + "/notes.txt.wkdownload") << "the user's";
  std::string printed = download("/notes", attachment("new", "notes.txt"));
  // notes.txt itself is free, but its working name notes.txt.wkdownload is taken, so the download
  // moves on to "notes (1).txt".
  EXPECT_NE(printed.find("Download finished: " + folder + "/notes (1).txt\n"), std::string::npos)
      << printed;
  EXPECT_EQ(readFile(folder + "/notes.txt.wkdownload"), "the user's");
  EXPECT_EQ(readFile(folder + "/notes (1).txt"), "new");
}

TEST_F(Downloads, AServerNameCannotLeaveTheFolder) {
  std::string printed = download("/escape", attachment("caught", "../../../escaped.sh"));
  EXPECT_NE(printed.find("Download finished: " + folder + "/escaped.sh\n"), std::string::npos)
      << printed;
  EXPECT_EQ(readFile(folder + "/escaped.sh"), "caught");
  EXPECT_EQ(filesIn(folder), (std::set<std::string>{"escaped.sh"}));
  // The root is the folder's parent, where a name that kept a single "../" would land.
  EXPECT_FALSE(pathTaken(testHome().root + "/escaped.sh"));
}

TEST_F(Downloads, WhatTheViewCannotShowIsSaved) {
  // No attachment header here: the content type alone leads to the download, and the file's name
  // comes from the end of the address.
  std::string printed = download("/data.bin", Response("\x01\x02\x03", "application/octet-stream"));
  EXPECT_NE(printed.find("Download finished: " + folder + "/data.bin\n"), std::string::npos)
      << printed;
  EXPECT_EQ(readFile(folder + "/data.bin"), "\x01\x02\x03");
}

TEST_F(Downloads, AFolderThatCannotBeMadeIsAFailureSaid) {
  // A file where the folder should be.
  const std::string blocked = testHome().root + "/not-a-folder";
  std::ofstream(blocked) << "x";
  testHome().setDownloadFolder(blocked + "/inside");
  std::string printed = download("/blocked", attachment("never", "blocked.txt"));
  // rfind with position 0 matches at the very start or not at all, so this tests a prefix. The
  // system's own reason after the last colon is left open.
  EXPECT_EQ(printed.rfind("Download failed: " + world().server.url("/blocked") +
                              ": cannot create the folder " + blocked + "/inside: ",
                          0),
            0u)
      << printed;
  EXPECT_EQ(printed.find("Download finished"), std::string::npos) << printed;
}

// The part after the last slash or backslash is kept, then leading dots and outer spaces go and
// each control character becomes "_". "dir/" and ".." leave nothing, which gives "download";
// accented letters stay as they are.
TEST(DownloadNames, ServerNamesAreCutToASafeFileName) {
  struct Case {
    std::string suggested, safe;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"/etc/cron.d/job", "job"},
      {"..\\..\\Windows\\evil.exe", "evil.exe"},
      {"dir/", "download"},
      {"..", "download"},
      {".", "download"},
      {"", "download"},
      {".bashrc", "bashrc"},  // not hidden, so the user sees what arrived
      {"...  notes.txt ", "notes.txt"},
      {"a\x1b[31mred\n.txt", "a_[31mred_.txt"},
      {"Résumé €.pdf", "Résumé €.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(safeFileName(c.suggested), c.safe) << c.suggested;
}

// The number goes before the first dot of archive.tar.gz, not the last, and counts up past taken
// names: with a.txt and "a (1).txt" on disk, a.txt becomes "a (2).txt".
TEST(DownloadNames, TakenNamesGetTheNextFreeNumber) {
  const quill::testing::TempFolder names("quill-names");
  const std::string& folder = names.path();
  for (const char* taken : {"a.txt", "a (1).txt", "archive.tar.gz", "plain"})
    std::ofstream(folder + "/" + taken) << "x";
  // A dangling link is taken too: writing through it would create its target.
  ASSERT_EQ(symlink("/tmp/quill-nowhere", (folder + "/link.txt").c_str()), 0);
  auto onDisk = [](const std::string& path) { return pathTaken(path); };
  struct Case {
    std::string name, free;
  } cases[] = {
      {"new.txt", "new.txt"},
      {"a.txt", "a (2).txt"},
      {"archive.tar.gz", "archive (1).tar.gz"},
      {"plain", "plain (1)"},
      {"link.txt", "link (1).txt"},
  };
  for (const Case& c : cases) EXPECT_EQ(freePath(folder, c.name, onDisk), folder + "/" + c.free);
  // Names held by downloads still running count as taken.
  auto held = [&](const std::string& path) { return path == folder + "/new.txt" || onDisk(path); };
  // The table above found new.txt free on disk; here the predicate claims that path, so the first
  // number is used although no such file exists.
  EXPECT_EQ(freePath(folder, "new.txt", held), folder + "/new (1).txt");
}

}  // namespace
}  // namespace quill::plugin::testing
