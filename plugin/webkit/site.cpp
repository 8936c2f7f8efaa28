#include "plugin/webkit/site.h"

#include <glib.h>
#include <libsoup/soup.h>

#include <memory>

#include "platform/glib/handles.h"

namespace quill::plugin::webkit {
std::string siteOf(const std::string& uri) {
  glib::GUriPtr parsed(g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr));
  const char* host = parsed ? g_uri_get_host(parsed.get()) : nullptr;
  if (host == nullptr || *host == '\0') return {};
  const std::string lower = glib::takeString(g_ascii_strdown(host, -1));
  GError* error = nullptr;
  const char* base = soup_tld_get_base_domain(lower.c_str(), &error);
  const glib::GErrorPtr failure(error);
  if (base != nullptr) return base;
  // A top-level label the list does not know is a public suffix by the list's default rule, so
  // the site is the last two labels ("quill.example"); an IP address, a single label and a public
  // suffix are their own site.
  if (g_error_matches(failure.get(), SOUP_TLD_ERROR, SOUP_TLD_ERROR_NO_BASE_DOMAIN)) {
    const auto last = lower.rfind('.');
    if (last != std::string::npos && last > 0) {
      const auto before = lower.rfind('.', last - 1);
      return before == std::string::npos ? lower : lower.substr(before + 1);
    }
  }
  return lower;
}

}  // namespace quill::plugin::webkit
