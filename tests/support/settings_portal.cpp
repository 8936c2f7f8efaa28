/*
 * Starts a Python script as the portal process and steers it over a private D-Bus bus. The
 * constructor connects, starts the script and blocks until it prints "ready", so callers can use
 * the portal at once. A change of scheme is a blocking call to the script's own test interface.
 * The destructor stops the process before it closes the connection.
 */
#include "tests/support/settings_portal.h"

#include <stdexcept>
#include <string>

namespace quill::testing {

SettingsPortal::SettingsPortal(const PrivateSessionBus& bus, std::uint32_t colourScheme,
                               Kind kind) {
  GError* error = nullptr;
  // An address gives a plain connection; the message-bus flag makes GLib register on it as a bus
  // client.
  connection_.reset(g_dbus_connection_new_for_address_sync(
      bus.address().c_str(),
      GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                           G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error));
  const glib::GErrorPtr owned(error);
  if (!connection_)
    throw std::runtime_error(std::string("cannot connect to the private bus: ") + error->message);
  // Must outlive `argv`, which keeps a pointer into it.
  const std::string scheme = std::to_string(colourScheme);
  std::vector<const char*> argv = {"/usr/bin/python3", QUILL_SETTINGS_PORTAL, scheme.c_str()};
  if (kind == Kind::BeforeReadOne) argv.push_back("--older");
  if (kind == Kind::Silent) argv.push_back("--silent");
  process_ = startProcess("the settings portal", argv);
  if (firstLine(process_.get()) != "ready")
    throw std::runtime_error("the settings portal did not get its name in time");
}

SettingsPortal::~SettingsPortal() {
  stopProcess(process_.get());
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

void SettingsPortal::setColourScheme(std::uint32_t colourScheme) {
  GError* error = nullptr;
  // Waits up to 5000 ms for the reply, so on return the portal has answered the change.
  const glib::GVariantPtr reply(g_dbus_connection_call_sync(
      connection_.get(), "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
      "org.quill.TestPortal", "Set", g_variant_new("(u)", colourScheme), nullptr,
      G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error));
  const glib::GErrorPtr owned(error);
  if (!reply)
    throw std::runtime_error(std::string("the settings portal did not change: ") + error->message);
}

}  // namespace quill::testing
