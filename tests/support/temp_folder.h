#pragma once

#include <glib.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace quill::testing {

// A new folder under the system's temporary folder, removed with everything in it when this goes.
class TempFolder {
 public:
  // `name` is the folder name's start; GLib adds a unique end.
  explicit TempFolder(const std::string& name) {
    gchar* made = g_dir_make_tmp((name + "-XXXXXX").c_str(), nullptr);
    if (made == nullptr) throw std::runtime_error("Cannot make a temporary folder for " + name);
    path_ = made;
    g_free(made);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;  // nothing to report once the test is over
    std::filesystem::remove_all(path_, ignored);
  }

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace quill::testing
