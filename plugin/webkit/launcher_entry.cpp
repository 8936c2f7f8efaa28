/*
 * Broadcasts the unread count for the program's icon as a D-Bus signal, and remembers the count
 * last handed over so that a repeat sends nothing. A signal that cannot be sent costs a log line
 * only.
 */
#include "plugin/webkit/launcher_entry.h"

#include <utility>

#include "platform/log/log.h"

namespace quill::plugin::webkit {
namespace {

constexpr const char* kPath = "/org/quill/Quill/LauncherEntry";
constexpr const char* kInterface = "com.canonical.Unity.LauncherEntry";

}  // namespace

LauncherEntry::LauncherEntry(GDBusConnection* bus, std::string appUri)
    : bus_(G_DBUS_CONNECTION(g_object_ref(bus))), appUri_(std::move(appUri)) {}

void LauncherEntry::show(std::optional<int> count) {
  if (sent_ && count == shown_) return;
  sent_ = true;
  shown_ = count;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // With no count the signal carries count 0 and count-visible false, which tells a dock to show
  // none; a count of 0 goes out as 0 with count-visible true.
  g_variant_builder_add(&properties, "{sv}", "count", g_variant_new_int64(count.value_or(0)));
  g_variant_builder_add(&properties, "{sv}", "count-visible",
                        g_variant_new_boolean(count.has_value()));
  GError* error = nullptr;
  if (!g_dbus_connection_emit_signal(bus_.get(), nullptr, kPath, kInterface, "Update",
                                     g_variant_new("(sa{sv})", appUri_.c_str(), &properties),
                                     &error)) {
    glib::GErrorPtr owned(error);
    log::message(std::string("The unread count cannot be shown on the program's icon: ") +
                 error->message);
  }
}

}  // namespace quill::plugin::webkit
