// Where the program's own files are: beside the folder of the running program, the same way in
// the build tree (build/app, build/lib, build/share) and in an install (/usr/bin, /usr/lib,
// /usr/share).
#pragma once

#include <string>

#include "platform/glib/handles.h"

namespace quill::glib {

// <the running program's folder>/../`relative`.
inline std::string besideProgram(const std::string& relative) {
  const GCharPtr program(g_file_read_link("/proc/self/exe", nullptr));
  const GCharPtr folder(g_path_get_dirname(program ? program.get() : "."));
  return takeString(g_build_filename(folder.get(), "..", relative.c_str(), nullptr));
}

}  // namespace quill::glib
