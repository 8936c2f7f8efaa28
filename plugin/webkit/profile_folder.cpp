/*
 * Checks the profile's folder and databases at startup, so that a bad file or folder costs saved
 * data but does not stop the program. prepareProfileFolder makes the folder, tries a write in it
 * and then has each database looked at; one whose header is wrong is renamed. Failures go to the
 * log and are not returned to the caller.
 */
#include "plugin/webkit/profile_folder.h"

#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit {
namespace {

constexpr char kSqliteHeader[] = "SQLite format 3";  // with its terminating zero: 16 bytes

std::string shown(const std::string& path) { return text::escapeControlCharacters(path); }

// Missing and empty files are fine: the engine makes a new database there.
bool isDamaged(const std::string& path, std::string& why) {
  // Follows symbolic links, so a link to a regular file counts as a file.
  GStatBuf info;
  if (g_stat(path.c_str(), &info) != 0) return false;
  if (!S_ISREG(info.st_mode)) {
    why = "it is not a file";
    return true;
  }
  if (info.st_size == 0) return false;
  std::ifstream in(path, std::ios::binary);
  char header[sizeof kSqliteHeader] = {};
  // Needs all 16 bytes: a file of 10 opens but fails the read and is called too short, while one
  // that does not open is reported as unreadable.
  if (!in.read(header, sizeof header)) {
    why = in.is_open() ? "it is too short to be a database" : "it cannot be read";
    return true;
  }
  if (std::memcmp(header, kSqliteHeader, sizeof header) != 0) {
    why = "it is not a database";
    return true;
  }
  return false;
}

// For cookies.sqlite this tries cookies.sqlite.damaged, then cookies.sqlite.2.damaged,
// cookies.sqlite.3.damaged and so on, until a name is not taken.
std::string freeDamagedName(const std::string& path) {
  std::string name = path + ".damaged";
  for (int n = 2; g_file_test(name.c_str(), G_FILE_TEST_EXISTS); ++n)
    name = path + "." + std::to_string(n) + ".damaged";
  return name;
}

void setAsideIfDamaged(const std::string& path) {
  std::string why;
  if (!isDamaged(path, why)) return;
  const std::string aside = freeDamagedName(path);
  if (g_rename(path.c_str(), aside.c_str()) != 0) {
    log::message("The profile file " + shown(path) + " cannot be read (" + why +
                 ") and cannot be moved aside: " + std::strerror(errno));
    return;
  }
  log::message("The profile file " + shown(path) + " cannot be read (" + why + "): moved to " +
               shown(aside) + ", a new one is started");
}

// A file made and removed again: a read-only folder or a full disk fails here. No fsync: this runs
// as the program starts, and the write itself already fails on a full disk.
bool canWriteInto(const std::string& folder, std::string& why) {
  std::string pattern = folder + "/.quill-write-check-XXXXXX";
  // Replaces the X's in pattern itself, so pattern then holds the real name that g_unlink needs.
  const int fd = g_mkstemp(pattern.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  const bool wrote = write(fd, "x", 1) == 1;
  // Read before close and g_unlink, either of which may change errno.
  if (!wrote) why = std::strerror(errno);
  close(fd);
  g_unlink(pattern.c_str());
  return wrote;
}

}  // namespace

void prepareProfileFolder(const std::string& folder, const std::vector<std::string>& databases) {
  // An existing folder also gives 0 and keeps its mode; 0700 applies to folders made here.
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    log::message("Cannot make the profile folder " + shown(folder) + ": " + std::strerror(errno) +
                 "; cookies and site data will not be kept");
    return;
  }
  std::string why;
  // No return here, unlike above: the folder exists, so its databases can still be checked.
  if (!canWriteInto(folder, why))
    log::message("Cannot write into the profile folder " + shown(folder) + ": " + why +
                 "; cookies and site data will not be kept");
  for (const auto& name : databases) setAsideIfDamaged(folder + "/" + name);
}

}  // namespace quill::plugin::webkit
