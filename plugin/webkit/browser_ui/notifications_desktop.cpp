/*
 * Sends notifications to the desktop's server over D-Bus without waiting, and matches its later
 * answers to ids handed out at once. show() records an entry in `sent_` before it calls Notify;
 * the reply comes to onNotified(), which stores the server's id there or drops the entry on
 * failure. Signals carry the server's id, so onSignal() looks up the entry by it and reports a
 * click under our id. Withdrawing, or the server's closing signal, ends an entry. Replies can
 * arrive after the object is gone, so cancellation is checked before anything of it is touched.
 */
#include "plugin/webkit/browser_ui/notifications_desktop.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/log/log.h"
#include "platform/text/escape.h"

namespace quill::plugin::webkit::browser_ui {
namespace {

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The action the server invokes for a click on the notification itself.
constexpr const char* kDefaultAction = "default";
constexpr guchar kNormalUrgency = 1;

// A Notify call on its way: the reply finds its notification by our id.
struct NotifyCall {
  // Not owned, and dangling once the object is destroyed: read it only after the cancelled case is
  // ruled out.
  DesktopNotifications* notifications;
  guint64 id;
};

}  // namespace

// The signal name is left null in the subscription, so one handler gets every signal of the
// interface and tells them apart itself.
DesktopNotifications::DesktopNotifications(GDBusConnection* bus, std::string applicationId,
                                           Clicked clicked)
    : bus_(glib::retain(bus)),
      applicationId_(std::move(applicationId)),
      clicked_(std::move(clicked)),
      going_(g_cancellable_new()),
      subscription_(g_dbus_connection_signal_subscribe(bus, kName, kInterface, nullptr, kPath,
                                                       nullptr, G_DBUS_SIGNAL_FLAGS_NONE, onSignal,
                                                       this, nullptr)) {}

DesktopNotifications::~DesktopNotifications() {
  g_dbus_connection_signal_unsubscribe(bus_.get(), subscription_);
  // A cancelled call still runs its callback, later, with G_IO_ERROR_CANCELLED; that is where its
  // NotifyCall is freed.
  g_cancellable_cancel(going_.get());
}

guint64 DesktopNotifications::show(const std::string& title, const std::string& body) {
  const guint64 id = ++lastId_;
  // Entered before the call, so that withdraw() finds the notification even while the reply is
  // outstanding.
  sent_[id] = {};
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE_STRING_ARRAY);
  g_variant_builder_add(&actions, "s", kDefaultAction);
  g_variant_builder_add(&actions, "s", "");
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&hints, "{sv}", "desktop-entry",
                        g_variant_new_string(applicationId_.c_str()));
  g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(kNormalUrgency));
  const char* application = g_get_application_name();
  // The 0 replaces no earlier notification, and the -1 in the tuple leaves the expiry to the
  // server. g_variant_new() consumes both builders. The released NotifyCall belongs to
  // onNotified() from here on.
  g_dbus_connection_call(bus_.get(), kName, kPath, kInterface, "Notify",
                         g_variant_new("(susssasa{sv}i)", application != nullptr ? application : "",
                                       0u, "", title.c_str(), body.c_str(), &actions, &hints, -1),
                         G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, going_.get(),
                         onNotified, std::make_unique<NotifyCall>(NotifyCall{this, id}).release());
  return id;
}

void DesktopNotifications::withdraw(guint64 id) {
  const auto found = sent_.find(id);
  if (found == sent_.end()) return;  // the desktop has closed it, or never showed it
  if (found->second.serverId == 0) {
    found->second.withdrawn = true;
    return;
  }
  close(found->second.serverId);
  sent_.erase(found);
}

void DesktopNotifications::onNotified(GObject* bus, GAsyncResult* result, gpointer callData) {
  // Owned first, so each return below frees it.
  const std::unique_ptr<NotifyCall> call(static_cast<NotifyCall*>(callData));
  GError* error = nullptr;
  const glib::GVariantPtr reply(
      g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &error));
  const glib::GErrorPtr owned(error);
  if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return;  // we are gone
  if (!reply) {
    log::message(text::escapeControlCharacters(
        std::string("Notification not shown: the desktop's notification server answered: ") +
        error->message));
    call->notifications->sent_.erase(call->id);
    return;
  }
  guint32 serverId = 0;
  g_variant_get(reply.get(), "(u)", &serverId);
  call->notifications->notified(call->id, serverId);
}

void DesktopNotifications::notified(guint64 id, guint32 serverId) {
  const auto found = sent_.find(id);
  if (found == sent_.end()) return;
  // For example, show() returns 1 and withdraw(1) comes before the reply: the entry is only
  // marked. When the reply brings 42, 42 is closed and entry 1 erased.
  if (found->second.withdrawn) {
    close(serverId);
    sent_.erase(found);
    return;
  }
  found->second.serverId = serverId;
}

void DesktopNotifications::close(guint32 serverId) {
  // Not tied to `going_`, so destroying the object does not cancel a close already sent.
  g_dbus_connection_call(bus_.get(), kName, kPath, kInterface, "CloseNotification",
                         g_variant_new("(u)", serverId), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         nullptr, nullptr, nullptr);
}

std::map<guint64, DesktopNotifications::Sent>::iterator DesktopNotifications::findServerId(
    guint32 serverId) {
  // 0 is no server's id: it stands for "no reply yet".
  if (serverId == 0) return sent_.end();
  return std::find_if(sent_.begin(), sent_.end(),
                      [&](const auto& sent) { return sent.second.serverId == serverId; });
}

void DesktopNotifications::onSignal(GDBusConnection*, const char*, const char*, const char*,
                                    const char* signal, GVariant* parameters, gpointer selfData) {
  auto* self = static_cast<DesktopNotifications*>(selfData);
  const std::string name = signal;
  // The type is checked before unpacking, as g_variant_get() requires a matching format.
  if (name == "ActionInvoked" && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
    guint32 serverId = 0;
    const char* action = nullptr;
    // `&s` borrows the string from `parameters`: it must not be freed or kept.
    g_variant_get(parameters, "(u&s)", &serverId, &action);
    const auto found = self->findServerId(serverId);
    if (found != self->sent_.end() && std::string(action) == kDefaultAction)
      self->clicked_(found->first);
  } else if (name == "NotificationClosed" &&
             g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
    guint32 serverId = 0, reason = 0;
    g_variant_get(parameters, "(uu)", &serverId, &reason);
    const auto found = self->findServerId(serverId);
    // Erased whatever the reason, so a later withdraw() of this id does nothing.
    if (found != self->sent_.end()) self->sent_.erase(found);
  }
}

}  // namespace quill::plugin::webkit::browser_ui
