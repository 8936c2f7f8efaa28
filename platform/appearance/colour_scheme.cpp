/*
 * Watches the session bus for the settings portal and turns its answers into GTK's dark-theme
 * setting. When the portal appears, the code subscribes to changes and then reads the current
 * value. Both the reply and later signals are decoded by colourSchemeOf and end in apply, which
 * writes the setting. A finished read, a failed one or a missing portal leads to answered, which
 * releases whoever waits on firstAnswer. The bus, subscription and pending read belong to one
 * appearance of the portal and are dropped together by forgetPortal.
 */
#include "platform/appearance/colour_scheme.h"

#include <string>

#include "platform/log/log.h"

namespace quill::appearance {
namespace {

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";
constexpr const char* kNamespace = "org.freedesktop.appearance";
constexpr const char* kKey = "color-scheme";

bool preferDark(GtkSettings* settings) {
  gboolean dark = FALSE;
  g_object_get(settings, "gtk-application-prefer-dark-theme", &dark, nullptr);
  return dark;
}

}  // namespace

// Peels the wrapping layer by layer: a reply (<<uint32 1>>) loses its tuple, then two variants,
// and the bare 1 gives PreferDark. The value must not be null; the caller keeps its own reference.
std::optional<ColourScheme> colourSchemeOf(GVariant* value) {
  glib::GVariantPtr held(g_variant_ref(value));
  // A reply is a tuple of one value.
  if (g_variant_is_of_type(held.get(), G_VARIANT_TYPE("(v)")))
    held.reset(g_variant_get_child_value(held.get(), 0));
  while (g_variant_is_of_type(held.get(), G_VARIANT_TYPE_VARIANT))
    held.reset(g_variant_get_variant(held.get()));
  if (!g_variant_is_of_type(held.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  switch (g_variant_get_uint32(held.get())) {
    case 1:
      return ColourScheme::PreferDark;
    case 2:
      return ColourScheme::PreferLight;
    default:
      return ColourScheme::NoPreference;
  }
}

// darkByItself_ is read before the watch can lead to apply, which writes the same property; read
// later, the portal's dark could pass for the user's own.
DesktopColourScheme::DesktopColourScheme(GtkSettings* settings)
    : settings_(glib::retain(settings)), darkByItself_(preferDark(settings)) {
  watch_ = g_bus_watch_name(G_BUS_TYPE_SESSION, kPortal, G_BUS_NAME_WATCHER_FLAGS_NONE,
                            onPortalAppeared, onPortalVanished, this, nullptr);
}

async::Future<void> DesktopColourScheme::firstAnswer() {
  // Only the first call while unanswered starts the timer; later calls share its future and do not
  // extend the wait.
  if (!firstAnswer_.isCompleted() && !bound_.isActive())
    bound_ = async::Timer::start(kFirstAnswerBound, [this] {
      log::message("The desktop's colour scheme did not come within " +
                   std::to_string(kFirstAnswerBound.count()) +
                   " ms: the window shows without it, and takes it when it comes");
      firstAnswer_.complete();
    });
  return firstAnswer_.future();
}

// The callbacks hold a bare pointer to this object, so each source is ended here. A cancelled read
// still reaches onRead, which returns before using the pointer.
DesktopColourScheme::~DesktopColourScheme() {
  bound_.cancel();
  forgetPortal();
  g_bus_unwatch_name(watch_);
}

void DesktopColourScheme::onPortalAppeared(GDBusConnection* bus, const char*, const char*,
                                           gpointer data) {
  auto* self = static_cast<DesktopColourScheme*>(data);
  self->forgetPortal();
  self->bus_ = glib::retain(bus);
  // Subscribed before the read, so a change made while the read is under way is still heard.
  self->changed_ = g_dbus_connection_signal_subscribe(bus, kPortal, kSettings, "SettingChanged",
                                                      kPath, kNamespace, G_DBUS_SIGNAL_FLAGS_NONE,
                                                      onSettingChanged, self, nullptr);
  self->triedOlderRead_ = false;
  self->read("ReadOne");
}

// The last preference stays: without a portal nothing tells of a change.
void DesktopColourScheme::onPortalVanished(GDBusConnection*, const char*, gpointer data) {
  auto* self = static_cast<DesktopColourScheme*>(data);
  self->forgetPortal();
  // Also reached when no portal was there at the start, so waiters need not sit out the bound.
  self->answered();
}

void DesktopColourScheme::onSettingChanged(GDBusConnection*, const char*, const char*, const char*,
                                           const char*, GVariant* parameters, gpointer data) {
  auto* self = static_cast<DesktopColourScheme*>(data);
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  const char* space = nullptr;
  const char* key = nullptr;
  GVariant* value = nullptr;
  // The strings are borrowed from parameters, but value is a new reference, which owned releases.
  g_variant_get(parameters, "(&s&sv)", &space, &key, &value);
  const glib::GVariantPtr owned(value);
  // The subscription filters on the namespace alone, so other keys in it arrive here too.
  if (std::string(space) != kNamespace || std::string(key) != kKey) return;
  if (const auto scheme = colourSchemeOf(value))
    self->apply(*scheme);
  else
    log::message(std::string("The desktop's colour scheme came as a value of type ") +
                 g_variant_get_type_string(value) + ", not a number: left as it was");
}

void DesktopColourScheme::read(const char* method) {
  reading_.reset(g_cancellable_new());
  g_dbus_connection_call(bus_.get(), kPortal, kPath, kSettings, method,
                         g_variant_new("(ss)", kNamespace, kKey), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, reading_.get(), onRead, this);
}

void DesktopColourScheme::onRead(GObject* bus, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  const glib::GVariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
  const glib::GErrorPtr owned(error);
  // Cancelled: the reader is gone, or reads again.
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;
  auto* self = static_cast<DesktopColourScheme*>(data);
  if (error) return self->readFailed(error);
  if (const auto scheme = colourSchemeOf(reply.get())) self->apply(*scheme);
  // Comes after apply, so that waiters find the setting already written; a value of another type
  // still counts as an answer.
  self->answered();
}

void DesktopColourScheme::readFailed(const GError* error) {
  // Portals before ReadOne have Read alone.
  if (g_error_matches(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD) && !triedOlderRead_) {
    // Allows one fallback per appearance: if Read is unknown too, the next failure falls through
    // to answered.
    triedOlderRead_ = true;
    return read("Read");
  }
  // A desktop without the setting has no preference, and says so with an error.
  log::debug(std::string("The desktop's colour scheme cannot be read: ") + error->message);
  answered();
}

void DesktopColourScheme::answered() {
  bound_.cancel();
  // A late reply after the timeout, or a portal that reappears, comes here again, and completing
  // twice would throw.
  if (!firstAnswer_.isCompleted()) firstAnswer_.complete();
}

void DesktopColourScheme::apply(ColourScheme scheme) {
  // A theme dark by itself stays dark even for PreferLight; otherwise only PreferDark gives dark,
  // and a later PreferLight turns it off again.
  const bool dark = darkByItself_ || scheme == ColourScheme::PreferDark;
  log::debug(std::string("The desktop prefers ") +
             (scheme == ColourScheme::PreferDark    ? "dark"
              : scheme == ColourScheme::PreferLight ? "light"
                                                    : "no colour scheme") +
             (dark ? ": dark" : ": light"));
  if (dark != preferDark(settings_.get()))
    g_object_set(settings_.get(), "gtk-application-prefer-dark-theme", dark, nullptr);
}

void DesktopColourScheme::forgetPortal() {
  if (reading_) g_cancellable_cancel(reading_.get());
  reading_.reset();
  // Needs bus_, so it runs before the bus is released; zero means no subscription, which lets this
  // be called repeatedly.
  if (changed_ != 0) g_dbus_connection_signal_unsubscribe(bus_.get(), changed_);
  changed_ = 0;
  bus_.reset();
}

}  // namespace quill::appearance
