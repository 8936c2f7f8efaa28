// Whole files read and written by tests, and a folder's names.
#pragma once

#include <glib.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace quill::testing {

// The file's bytes; "" when it cannot be read.
inline std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Writes `text` as the whole file, making its folders first.
inline void writeFile(const std::string& path, const std::string& text) {
  const auto slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0)
    g_mkdir_with_parents(path.substr(0, slash).c_str(), 0700);
  std::ofstream(path, std::ios::binary) << text;
}

// The names in `folder`; none when it cannot be read.
inline std::set<std::string> filesIn(const std::string& folder) {
  std::set<std::string> names;
  if (GDir* dir = g_dir_open(folder.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) names.insert(name);
    g_dir_close(dir);
  }
  return names;
}

}  // namespace quill::testing
