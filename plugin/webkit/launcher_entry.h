// The program's entry in docks and task bars, told the page's unread count through the
// com.canonical.Unity.LauncherEntry interface: an Update signal on the session bus naming the
// program's desktop entry, which any dock that shows counts listens for.
#pragma once

#include <gio/gio.h>

#include <optional>
#include <string>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {

inline constexpr const char* kLauncherAppUri = "application://org.quill.Quill.desktop";

class LauncherEntry {
 public:
  LauncherEntry(GDBusConnection* bus, std::string appUri);

  // Shows `count` on the entry, or no count for nothing; a count already shown is not sent again.
  void show(std::optional<int> count);

 private:
  glib::GObjectPtr<GDBusConnection> bus_;
  const std::string appUri_;
  bool sent_ = false;  // the first call always sends, so a count left by an earlier run goes
  std::optional<int> shown_;
};

}  // namespace quill::plugin::webkit
