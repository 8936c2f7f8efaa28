// Download folder and file names: server-supplied names stay inside the folder and never replace
// an existing file.
#include "plugin/webkit/browser_ui/download_names.h"

#include <glib.h>

#include <memory>
#include <utility>

namespace quill::plugin::webkit::browser_ui {
namespace {

std::string inFolder(const std::string& folder, const std::string& name) {
  std::unique_ptr<char, decltype(&g_free)> path(
      g_build_filename(folder.c_str(), name.c_str(), nullptr), g_free);
  return path.get();
}

// "archive.tar.gz" splits as "archive" + ".tar.gz", "notes.txt" as "notes" + ".txt".
std::pair<std::string, std::string> splitExtension(const std::string& name) {
  auto dot = name.rfind('.');
  // A leading dot alone starts no extension: ".profile" stays whole, so its numbered form is
  // ".profile (1)".
  if (dot == std::string::npos || dot == 0) return {name, ""};
  // In "archive.tar.gz" the last dot is at 11 and the one before at 7; the four characters between
  // spell ".tar", so the split moves to 7.
  auto inner = name.rfind('.', dot - 1);
  if (inner != std::string::npos && inner > 0 && name.compare(inner, dot - inner, ".tar") == 0)
    dot = inner;
  return {name.substr(0, dot), name.substr(dot)};
}

}  // namespace

std::string downloadFolder() {
  if (const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD)) return xdg;
  return inFolder(g_get_home_dir(), "Downloads");
}

std::string safeFileName(std::string_view suggested) {
  if (auto slash = suggested.find_last_of("/\\"); slash != std::string_view::npos)
    suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    // As a signed char, a UTF-8 byte from 0x80 up would be negative and pass for a control
    // character.
    auto byte = static_cast<unsigned char>(c);
    name += (byte < 0x20 || byte == 0x7f) ? '_' : c;
  }
  // A name of only dots and blanks, such as "..", has no first character to keep and ends up as
  // "download".
  auto first = name.find_first_not_of(". \t");
  auto last = name.find_last_not_of(" \t");
  name = first == std::string::npos ? "" : name.substr(first, last - first + 1);
  return name.empty() ? "download" : name;
}

std::string freePath(const std::string& folder, const std::string& name,
                     const std::function<bool(const std::string&)>& taken) {
  std::string path = inFolder(folder, name);
  auto [stem, extension] = splitExtension(name);
  // Each try starts from the stem, giving "notes (2).txt" and not "notes (1) (2).txt"; the loop
  // ends only when `taken` says no.
  for (int n = 1; taken(path); ++n)
    path = inFolder(folder, stem + " (" + std::to_string(n) + ")" + extension);
  return path;
}

bool pathTaken(const std::string& path) {
  // The existence test follows links, so a dangling one needs the second flag; either match is
  // enough.
  return g_file_test(path.c_str(), GFileTest(G_FILE_TEST_EXISTS | G_FILE_TEST_IS_SYMLINK));
}

}  // namespace quill::plugin::webkit::browser_ui
