#pragma once

#include <webkit2/webkit2.h>

#include <string>

#include "platform/async/future.h"
#include "platform/channel/value.h"
#include "platform/glib/handles.h"
#include "platform/protocol/messages.h"

namespace quill::plugin::webkit {

// The profile's cookies through the engine's cookie manager. Calls still running when this goes
// fail as cancelled.
class Cookies {
 public:
  explicit Cookies(WebKitCookieManager* manager);
  Cookies(const Cookies&) = delete;
  Cookies& operator=(const Cookies&) = delete;
  ~Cookies();

  // A session cookie for every path of `domain` (a leading dot makes it a domain cookie).
  async::Future<void> set(const std::string& domain, const std::string& name,
                          const std::string& value);
  // Deletes the cookies of that domain and name, whatever their path.
  // (A coroutine: it keeps its own copies of the strings.)
  async::Future<void> remove(std::string domain, std::string name);
  // Every cookie, in the order the engine lists them.
  async::Future<protocol::CookieJar> all();

 private:
  async::Future<GList*> list();

  WebKitCookieManager* manager_;
  glib::GObjectPtr<GCancellable> cancellable_;
};

}  // namespace quill::plugin::webkit
