// The profile folder readied before the engine opens it: damaged databases set aside, never lost;
// a folder that cannot be written said in the log.
#include "plugin/webkit/profile_folder.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"

namespace quill::plugin::webkit {
namespace {

using quill::testing::readFile;
using quill::testing::writeFile;

// The length of 16 takes in the literal's closing NUL, which is the last byte of the header that
// starts an SQLite file. Without the length the string would end after 15 characters and the
// header would be wrong.
const std::string kDatabase = std::string("SQLite format 3", 16) + "rest of the pages";

TEST(ProfileFolder, ADatabaseThatCannotBeReadIsMovedAsideAndOthersStay) {
  // "SQLite" is the start of a right header but too short to be one, so it counts as damaged. A
  // file of no bytes does not, and stays where it is.
  const struct {
    const char* what;
    std::string content;  // of cookies.sqlite
    bool movedAside;
  } cases[] = {
      {"not a database", "this is not SQLite at all", true},
      {"too short", "SQLite", true},
      {"a database", kDatabase, false},
      {"empty, which the engine fills", "", false},
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the name ending in .damaged is free each time.
    const quill::testing::TempFolder folder("quill-profile-folder");
    const std::string cookies = folder.path() + "/cookies.sqlite";
    writeFile(cookies, c.content);
    quill::testing::LogCapture log;
    // absent.sqlite is never written: a missing database must be neither created nor mentioned in
    // the log.
    prepareProfileFolder(folder.path(), {"cookies.sqlite", "absent.sqlite"});
    if (c.movedAside) {
      EXPECT_FALSE(g_file_test(cookies.c_str(), G_FILE_TEST_EXISTS)) << c.what;
      // The same content under the new name shows the file was moved, not replaced by an empty
      // one.
      EXPECT_EQ(readFile(cookies + ".damaged"), c.content) << c.what;
      EXPECT_NE(log.text().find("cannot be read"), std::string::npos) << c.what << log.text();
      EXPECT_NE(log.text().find("moved to " + cookies + ".damaged"), std::string::npos)
          << log.text();
    } else {
      EXPECT_EQ(readFile(cookies), c.content) << c.what;
      EXPECT_EQ(log.text(), "") << c.what;
    }
    EXPECT_FALSE(g_file_test((folder.path() + "/absent.sqlite").c_str(), G_FILE_TEST_EXISTS));
  }
}

// With .damaged and .2.damaged taken, the next free number is used, here .3.damaged. "third" is no
// SQLite header, so cookies.sqlite has to be moved.
TEST(ProfileFolder, AnEarlierDamagedFileIsNeverOverwritten) {
  const quill::testing::TempFolder folder("quill-profile-folder");
  const std::string cookies = folder.path() + "/cookies.sqlite";
  writeFile(cookies + ".damaged", "first");
  writeFile(cookies + ".2.damaged", "second");
  writeFile(cookies, "third");
  prepareProfileFolder(folder.path(), {"cookies.sqlite"});
  EXPECT_EQ(readFile(cookies + ".damaged"), "first");
  EXPECT_EQ(readFile(cookies + ".2.damaged"), "second");
  EXPECT_EQ(readFile(cookies + ".3.damaged"), "third");
}

TEST(ProfileFolder, AFolderThatCannotBeMadeIsSaidAndNothingElseHappens) {
  const quill::testing::TempFolder parent("quill-profile-folder");
  const std::string folder = parent.path() + "/quill";
  // A regular file at the folder's own path makes creating the folder fail whatever rights the
  // test runs with, which a read-only parent would not do for root.
  writeFile(folder, "a file where the folder goes");
  quill::testing::LogCapture log;
  prepareProfileFolder(folder, {"cookies.sqlite"});
  EXPECT_NE(log.text().find("Cannot make the profile folder " + folder), std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("will not be kept"), std::string::npos) << log.text();
  // What stands in the way is the user's: it is neither removed nor changed.
  EXPECT_EQ(readFile(folder), "a file where the folder goes");
}

TEST(ProfileFolder, AWritableFolderIsMadeAndLeftClean) {
  const quill::testing::TempFolder parent("quill-profile-folder");
  // Neither data nor quill exists yet, so the missing parent has to be made too.
  const std::string folder = parent.path() + "/data/quill";
  quill::testing::LogCapture log;
  prepareProfileFolder(folder, {"cookies.sqlite"});
  EXPECT_TRUE(g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR));
  EXPECT_EQ(log.text(), "");
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  ASSERT_NE(dir, nullptr);
  // g_dir_read_name leaves out "." and "..", so null at the first call means an empty folder: no
  // cookies.sqlite was made either.
  EXPECT_EQ(g_dir_read_name(dir), nullptr);  // the write check took its file away
  g_dir_close(dir);
}

}  // namespace
}  // namespace quill::plugin::webkit
