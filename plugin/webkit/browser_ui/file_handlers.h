// A saved file handed to the user's own programs: opened with its type's default application, or
// shown selected in the file manager.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace quill::plugin::webkit::browser_ui {

// Told why, when the file could not be handed over.
using FailureReport = std::function<void(const std::string& why)>;

// Opens `path` with the default application for its type (never runs it itself).
void openFile(GtkWindow* parent, const std::string& path, const FailureReport& failed);

// Shows `path` selected in the file manager (org.freedesktop.FileManager1 on the session bus),
// else opens its folder with the default handler for folders. Returns at once; `failed` may be
// told later.
void showInFolder(GtkWindow* parent, const std::string& path, FailureReport failed);

}  // namespace quill::plugin::webkit::browser_ui
