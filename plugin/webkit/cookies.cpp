/*
 * Wraps the callback-style calls of WebKit's cookie manager in futures. Each call gets a
 * completer, which its slot completes or fails from the matching finish function. Reading and
 * deleting both start from list(), whose result the caller must own and free, here through
 * CookieList. All calls share one cancellable, and the slots capture their completer but not
 * `this`, so they can still run after the object is gone.
 */
#include "plugin/webkit/cookies.h"

#include <memory>

#include "platform/glib/handles.h"
#include "platform/protocol/error_code.h"
#include "plugin/webkit/async_callback.h"

namespace quill::plugin::webkit {
namespace {

struct CookieFree {
  void operator()(SoupCookie* c) const { soup_cookie_free(c); }
};
using CookiePtr = std::unique_ptr<SoupCookie, CookieFree>;

// Owns a list of cookies as the cookie manager returns it.
struct CookieList {
  explicit CookieList(GList* list) : list(list) {}
  ~CookieList() { g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free)); }
  CookieList(const CookieList&) = delete;
  CookieList& operator=(const CookieList&) = delete;
  GList* list;
};

// Takes ownership of `error` and frees it. A null error is allowed and gives the text "unknown
// error".
std::exception_ptr cookieFailure(const std::string& what, GError* error) {
  glib::GErrorPtr owned(error);
  return std::make_exception_ptr(protocol::failure(
      protocol::ErrorCode::CookieFailed, what + ": " + (owned ? owned->message : "unknown error")));
}

const char* sameSiteName(SoupSameSitePolicy policy) {
  switch (policy) {
    case SOUP_SAME_SITE_POLICY_LAX:
      return "Lax";
    case SOUP_SAME_SITE_POLICY_STRICT:
      return "Strict";
    // Covers the policy "none" and also values that are not listed above.
    default:
      return "None";
  }
}

protocol::Cookie cookieOf(SoupCookie* c) {
  protocol::Cookie cookie;
  cookie.name = soup_cookie_get_name(c);
  cookie.value = soup_cookie_get_value(c);
  cookie.domain = soup_cookie_get_domain(c);
  cookie.path = soup_cookie_get_path(c);
  // A session cookie has no expiry date, so `expires` is then left as it was constructed.
  // Otherwise it is in seconds since the Unix epoch.
  if (GDateTime* at = soup_cookie_get_expires(c)) cookie.expires = g_date_time_to_unix(at);
  cookie.secure = soup_cookie_get_secure(c);
  cookie.httpOnly = soup_cookie_get_http_only(c);
  cookie.sameSite = sameSiteName(soup_cookie_get_same_site_policy(c));
  return cookie;
}

}  // namespace

Cookies::Cookies(WebKitCookieManager* manager)
    : manager_(manager), cancellable_(g_cancellable_new()) {}

// Cancelling does not wait: the pending calls report their failure later, through their own slots.
Cookies::~Cookies() { g_cancellable_cancel(cancellable_.get()); }

async::Future<void> Cookies::set(const std::string& domain, const std::string& name,
                                 const std::string& value) {
  // Bad arguments come back as a future that has already failed, not as an exception, and the
  // engine is not called.
  if (domain.empty() || name.empty())
    return async::Future<void>::error(std::make_exception_ptr(protocol::failure(
        protocol::ErrorCode::BadArguments, "A cookie needs a domain and a name")));
  async::Completer<void> done;
  // The path "/" covers the whole domain, and an age of -1 means no expiry date.
  CookiePtr cookie(soup_cookie_new(name.c_str(), value.c_str(), domain.c_str(), "/", -1));
  webkit_cookie_manager_add_cookie(
      manager_, cookie.get(), cancellable_.get(), asyncDone,
      asyncSlot([done](GObject* m, GAsyncResult* r) mutable {
        GError* error = nullptr;
        if (webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(m), r, &error))
          done.complete();
        else
          done.completeError(cookieFailure("The cookie was not set", error));
      }));
  return done.future();
}

async::Future<GList*> Cookies::list() {
  async::Completer<GList*> done;
  webkit_cookie_manager_get_all_cookies(
      manager_, cancellable_.get(), asyncDone,
      asyncSlot([done](GObject* m, GAsyncResult* r) mutable {
        GError* error = nullptr;
        GList* cookies =
            webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(m), r, &error);
        // The error decides, not the pointer: a null GList is simply an empty list, so a profile
        // without cookies is a success.
        if (error)
          done.completeError(cookieFailure("The cookies could not be read", error));
        else
          done.complete(cookies);
      }));
  return done.future();
}

// `this` may go while a step runs: before using it again, the frame asks its own reference to the
// cancellable, which the destructor cancels.
async::Future<void> Cookies::remove(std::string domain, std::string name) {
  // Taken before the first co_await, while `this` is certain to exist.
  const auto cancellable = glib::retain(cancellable_.get());
  auto stopIfGone = [&] {
    GError* error = nullptr;
    if (g_cancellable_set_error_if_cancelled(cancellable.get(), &error))
      std::rethrow_exception(cookieFailure("The cookie was not deleted", error));
  };
  // The list lives in the coroutine's frame, so it is freed on every way out, including an
  // exception from a step below.
  CookieList cookies(co_await list());
  for (GList* l = cookies.list; l; l = l->next) {
    auto* c = static_cast<SoupCookie*>(l->data);
    // Both must match exactly: ".example.org" does not match "example.org". Without a match the
    // loop ends and the call succeeds.
    if (domain != soup_cookie_get_domain(c) || name != soup_cookie_get_name(c)) continue;
    // Must stay between the last co_await and the use of `manager_` and `cancellable_` below, as
    // `this` may have gone during that wait.
    stopIfGone();
    async::Completer<void> deleted;
    webkit_cookie_manager_delete_cookie(
        manager_, c, cancellable_.get(), asyncDone,
        asyncSlot([deleted](GObject* m, GAsyncResult* r) mutable {
          GError* error = nullptr;
          if (webkit_cookie_manager_delete_cookie_finish(WEBKIT_COOKIE_MANAGER(m), r, &error))
            deleted.complete();
          else
            deleted.completeError(cookieFailure("The cookie was not deleted", error));
        }));
    // Deletions run one at a time. The first failure ends the loop, and cookies deleted before it
    // stay deleted.
    co_await deleted.future();
  }
}

async::Future<protocol::CookieJar> Cookies::all() {
  // After this wait only locals are used, so unlike remove() it needs no check that `this` still
  // exists.
  CookieList cookies(co_await list());
  protocol::CookieJar jar;
  for (GList* l = cookies.list; l; l = l->next)
    jar.cookies.push_back(cookieOf(static_cast<SoupCookie*>(l->data)));
  co_return jar;
}

}  // namespace quill::plugin::webkit
