// Files dropped from another program, read for the page: only local regular files, each one that
// cannot be read left out with a line on the log, and the whole drop refused beyond its bound.
#include "plugin/webkit/dropped_files.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/glib/handles.h"
#include "tests/support/files.h"
#include "tests/support/log_capture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/wait.h"

namespace quill::plugin::webkit {
namespace {

using quill::testing::writeFile;

// A URI list has one address a line, ended by CR LF, with # starting a comment. Of the seven lines
// here three give paths, in the list's order: an empty host and localhost both mean this machine,
// while other-host does not. Escapes are decoded to raw bytes, so %20 becomes a space and %C3%A9
// the two bytes of an accented e in UTF-8.
TEST(DroppedFiles, OnlyLocalFileAddressesOfTheUriListAreFiles) {
  EXPECT_EQ(localFilesOf("file:///tmp/a%20b.txt\r\n"
                         "https://elsewhere.example/page\r\n"
                         "# a comment line\r\n"
                         "file://localhost/tmp/c\r\n"
                         "file://other-host/tmp/d\r\n"
                         "file:///tmp/caf%C3%A9\r\n"
                         "not an address\r\n"),
            (std::vector<std::string>{"/tmp/a b.txt", "/tmp/c", "/tmp/caf\xc3\xa9"}));
  EXPECT_TRUE(localFilesOf("").empty());
  EXPECT_TRUE(localFilesOf("https://elsewhere.example/dropped\r\n").empty());
}

// For reads expected to succeed. The result comes later, so the wait goes before get(), which
// throws if the read failed; that exception then fails the calling test.
std::vector<DroppedFile> readAll(async::Future<std::vector<DroppedFile>> read) {
  EXPECT_TRUE(quill::testing::waitFor([&] { return read.isComplete(); }));
  return read.get();
}

// For reads expected to fail: gives the exception's message. A read that succeeds gives "no
// failure" instead, a text no test expects, so a wrongly accepted drop shows up in the comparison.
std::string failureOf(async::Future<std::vector<DroppedFile>> read) {
  EXPECT_TRUE(quill::testing::waitFor([&] { return read.isComplete(); }));
  try {
    read.get();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "no failure";
}

TEST(DroppedFiles, RegularFilesAreReadInOrderAndOthersLeftOutWithALine) {
  const quill::testing::TempFolder folder("quill-dropped");
  const std::string& at = folder.path();
  // The length of 7 is needed because the bytes begin with a NUL: without it the string would be
  // empty. The NULs, the bytes that are not UTF-8 and the CR LF must all come back unchanged.
  const std::string binary("\x00\x01\xff\xfe\r\n\x00", 7);
  writeFile(at + "/notes.txt", "dropped content\n");
  writeFile(at + "/data.bin", binary);
  writeFile(at + "/empty.txt", "");
  ASSERT_EQ(g_mkdir((at + "/photos").c_str(), 0700), 0);
  // A pipe without a writer: opening it to read in the ordinary blocking way would wait for one
  // without end.
  ASSERT_EQ(mkfifo((at + "/pipe").c_str(), 0600), 0);
  quill::testing::LogCapture log;
  glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  // The folder, the missing file and the pipe stand between the good files, so one that is left
  // out must neither end the read nor disturb the order of the rest.
  const auto files = readAll(readDroppedFiles({at + "/notes.txt", at + "/photos", at + "/gone.txt",
                                               at + "/data.bin", at + "/pipe", at + "/empty.txt"},
                                              cancellable.get()));
  // Fatal, as the lines below index the three files.
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "notes.txt");
  EXPECT_EQ(files[0].type, "text/plain");
  EXPECT_EQ(files[0].contents, "dropped content\n");
  EXPECT_EQ(files[1].name, "data.bin");
  EXPECT_EQ(files[1].contents, binary);
  EXPECT_EQ(files[2].name, "empty.txt");
  EXPECT_EQ(files[2].contents, "");
  EXPECT_NE(log.text().find("A dropped folder is not given to the page, only regular files are: " +
                            at + "/photos"),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find("only regular files are: " + at + "/pipe"), std::string::npos)
      << log.text();
  // The reason that follows the colon is left open; only the path is looked for, on its own,
  // below.
  EXPECT_NE(log.text().find("A dropped file is not given to the page, it could not be read: "),
            std::string::npos)
      << log.text();
  EXPECT_NE(log.text().find(at + "/gone.txt"), std::string::npos) << log.text();
}

TEST(DroppedFiles, ADropOfMoreThanTheBoundIsRefusedWhole) {
  const quill::testing::TempFolder folder("quill-dropped");
  const std::string& at = folder.path();
  const std::size_t bound = std::size_t(1) << 20;
  writeFile(at + "/small.txt", "small");
  // Just over half the bound, 524289 bytes: one fits, two make 1048578, which is 2 bytes over 1
  // MiB. more.bin is over by a single byte on its own.
  writeFile(at + "/half.bin", std::string(bound / 2 + 1, 'a'));
  writeFile(at + "/more.bin", std::string(bound + 1, 'b'));
  glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  // Both drops also hold small.txt, which would fit alone: nothing is given of a drop that is too
  // large, not even the files within the bound.
  const struct {
    const char* what;
    std::vector<std::string> paths;
  } refused[] = {
      {"one file over the bound", {at + "/small.txt", at + "/more.bin"}},
      {"two under it, over it together", {at + "/half.bin", at + "/small.txt", at + "/half.bin"}},
  };
  for (const auto& c : refused)
    EXPECT_EQ(failureOf(readDroppedFiles(c.paths, cancellable.get(), bound)),
              "The dropped files were refused: they hold more than 1 MiB in all")
        << c.what;
  // 524289 + 5 bytes are within the bound, so the same files are given once the second half.bin is
  // gone.
  EXPECT_EQ(
      readAll(readDroppedFiles({at + "/half.bin", at + "/small.txt"}, cancellable.get(), bound))
          .size(),
      2u);
}

TEST(DroppedFiles, ACancelledReadFailsAndGivesNothing) {
  const quill::testing::TempFolder folder("quill-dropped");
  writeFile(folder.path() + "/notes.txt", "dropped content\n");
  glib::GObjectPtr<GCancellable> cancellable(g_cancellable_new());
  auto read = readDroppedFiles({folder.path() + "/notes.txt"}, cancellable.get());
  // Cancelled after the read was asked for and before anything waits for it, so the failure has to
  // come through the future.
  g_cancellable_cancel(cancellable.get());
  EXPECT_NE(failureOf(read).find("The dropped files were not read"), std::string::npos);
}

}  // namespace
}  // namespace quill::plugin::webkit
