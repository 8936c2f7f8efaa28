// The desktop's light or dark preference, as the settings portal gives it
// (org.freedesktop.portal.Settings: "org.freedesktop.appearance" "color-scheme"), applied to the
// process's GtkSettings as gtk-application-prefer-dark-theme. GTK's theme, every widget of ours
// and the engine's prefers-color-scheme all follow that setting, at once when it changes.
// GTK 3 reads no portal itself; a dark theme it was given (GTK_THEME=Adwaita:dark, a theme named
// "…-dark", the setting already on) it applies by itself, and that is kept whatever the portal
// says.
#pragma once

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <chrono>
#include <optional>

#include "platform/async/future.h"
#include "platform/async/loop.h"
#include "platform/glib/handles.h"

namespace quill::appearance {

// The portal's values; any other is read as no preference.
enum class ColourScheme { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

// The scheme in a portal reply or signal value: a uint32, inside as many variants as the portal
// wraps it in (Read, of older portals, wraps it twice). Nothing for a value of another type.
std::optional<ColourScheme> colourSchemeOf(GVariant* value);

// How long the window's first frame waits at most for the desktop's preference.
inline constexpr std::chrono::milliseconds kFirstAnswerBound{200};

// Follows the portal on the session bus while it lives. The loop never waits for the portal: its
// first answer is applied when it comes, each change as it comes. No portal on the bus leaves
// GTK's settings as they were, without a word; a portal that starts later is read when it appears
// (one is never started for us: a desktop that has one runs it).
class DesktopColourScheme {
 public:
  explicit DesktopColourScheme(GtkSettings* settings);
  DesktopColourScheme(const DesktopColourScheme&) = delete;
  DesktopColourScheme& operator=(const DesktopColourScheme&) = delete;
  ~DesktopColourScheme();

  // Completes once the desktop's preference is applied, or known to be none (no portal, no such
  // setting), or, for a portal that does not answer, kFirstAnswerBound after the first call, with a
  // line on the log. A window shown after it is not light for a moment on a dark desktop.
  async::Future<void> firstAnswer();

 private:
  static void onPortalAppeared(GDBusConnection* bus, const char* name, const char* owner,
                               gpointer self);
  static void onPortalVanished(GDBusConnection* bus, const char* name, gpointer self);
  static void onSettingChanged(GDBusConnection* bus, const char* sender, const char* path,
                               const char* interface, const char* signal, GVariant* parameters,
                               gpointer self);
  static void onRead(GObject* bus, GAsyncResult* result, gpointer self);

  void read(const char* method);
  void readFailed(const GError* error);
  void apply(ColourScheme scheme);
  void forgetPortal();
  void answered();

  glib::GObjectPtr<GtkSettings> settings_;
  const bool darkByItself_;  // the setting as GTK started with it, from the user's own settings
  guint watch_ = 0;
  glib::GObjectPtr<GDBusConnection> bus_;  // while the portal is on it
  guint changed_ = 0;
  glib::GObjectPtr<GCancellable> reading_;
  bool triedOlderRead_ = false;
  async::Completer<void> firstAnswer_;
  async::Timer bound_;
};

}  // namespace quill::appearance
