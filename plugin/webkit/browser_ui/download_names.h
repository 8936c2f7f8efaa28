// Where a download is saved: the download folder and a free, safe name in it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quill::plugin::webkit::browser_ui {

// The user's download folder (XDG), or ~/Downloads when none is set.
std::string downloadFolder();

// The last path component of a server-supplied name, without control characters or leading dots
// (which would make it hidden), never empty, "." or "..".
std::string safeFileName(std::string_view suggested);

// `folder`/`name`, or the first of "stem (1).ext", "stem (2).ext", ... for which `taken` is false.
std::string freePath(const std::string& folder, const std::string& name,
                     const std::function<bool(const std::string&)>& taken);

// Whether anything, a dangling link included, is at `path`.
bool pathTaken(const std::string& path);

}  // namespace quill::plugin::webkit::browser_ui
