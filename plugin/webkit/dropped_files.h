#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <string>
#include <vector>

#include "platform/async/future.h"

namespace quill::plugin::webkit {

// Files dropped onto the program's window from another program, read for the page.
//
// Only regular files of this machine are given: a folder (or a device, a socket) named in the
// drop is left out with a line on the log, as is a file that cannot be read; the others are given
// all the same.

// What the page gets of one file.
struct DroppedFile {
  std::string name;      // the file's name, without its folder, as UTF-8
  std::string type;      // its MIME type, from its name, "" where none is known
  std::string contents;  // its bytes
};

// The most a drop may carry in all: a drop of more is refused whole.
inline constexpr std::size_t kDroppedFilesBound = std::size_t(256) << 20;

// The local files a uri-list names (file:// addresses without a host or on "localhost"), as
// paths, in its order; any other address is left out.
std::vector<std::string> localFilesOf(const std::string& uriList);

// The MIME type a file name says, "" for none; the drag's placeholders carry it before any file
// is read.
std::string typeFromName(const std::string& path);

// Reads the files at `paths`, without blocking the loop. Fails, reading nothing more, when they
// hold more than `bound` bytes in all, or when `cancellable` is cancelled.
async::Future<std::vector<DroppedFile>> readDroppedFiles(std::vector<std::string> paths,
                                                         GCancellable* cancellable,
                                                         std::size_t bound = kDroppedFilesBound);

}  // namespace quill::plugin::webkit
