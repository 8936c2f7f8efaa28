#pragma once

#include <string>

namespace quill::plugin::webkit {

// The site of a web address: its registrable domain by the public suffix list ("example.co.uk"
// for "www.example.co.uk"), or the host itself where it has none (an IP address, "localhost", a
// public suffix). Lowercase; "" for an address without a host.
std::string siteOf(const std::string& uri);

}  // namespace quill::plugin::webkit
