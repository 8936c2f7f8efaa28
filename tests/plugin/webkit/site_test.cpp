#include "plugin/webkit/site.h"

#include <gtest/gtest.h>

namespace quill::plugin::webkit {
namespace {

TEST(Site, IsTheRegistrableDomainElseTheHost) {
  const struct {
    const char* uri;
    const char* site;
  } cases[] = {
      {"https://app.quill.example/fr/application/login", "quill.example"},
      {"https://LOGIN.Quill.Example:8443/x", "quill.example"},
      {"https://www.example.co.uk/", "example.co.uk"},
      {"https://example.co.uk/", "example.co.uk"},
      {"https://a.b.github.io/", "b.github.io"},  // a public suffix of its own under github.io
      {"http://127.0.0.1:8080/a.html", "127.0.0.1"},
      {"http://[::1]:8080/", "::1"},
      {"http://localhost:8080/", "localhost"},
      {"https://co.uk/", "co.uk"},              // a public suffix is its own site
      {"https://a.b.unlisted/", "b.unlisted"},  // an unknown top-level label is a public suffix
      {"mailto:alice@example.com", ""},
      {"not an address", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(siteOf(c.uri), c.site) << c.uri;
}

}  // namespace
}  // namespace quill::plugin::webkit
