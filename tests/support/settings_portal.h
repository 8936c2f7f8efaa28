// The desktop's settings portal of the end-to-end runs (settings_portal.py) on a private session
// bus: the colour scheme it says the desktop prefers, changed as the desktop changes it.
#pragma once

#include <gio/gio.h>

#include <cstdint>

#include "platform/glib/handles.h"
#include "tests/support/desktop_notifications.h"

namespace quill::testing {

class SettingsPortal {
 public:
  // Silent: owns its name and never answers a read, as a portal that hangs.
  enum class Kind { Current, BeforeReadOne, Silent };
  // The portal owns its name on `bus` once this returns; throws if it does not in time.
  SettingsPortal(const PrivateSessionBus& bus, std::uint32_t colourScheme,
                 Kind kind = Kind::Current);
  SettingsPortal(const SettingsPortal&) = delete;
  SettingsPortal& operator=(const SettingsPortal&) = delete;
  ~SettingsPortal();

  // The desktop's preference changes: the portal says so in its SettingChanged signal.
  void setColourScheme(std::uint32_t colourScheme);

 private:
  glib::GObjectPtr<GSubprocess> process_;
  glib::GObjectPtr<GDBusConnection> connection_;
};

}  // namespace quill::testing
