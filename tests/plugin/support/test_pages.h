#pragma once

#include "tests/support/page_server.h"

namespace quill::test {

// The pages under tests/plugin/pages, served from 127.0.0.1 (over HTTPS with a throwaway
// self-signed certificate when asked).
class TestPages : public testing::PageServer {
 public:
  explicit TestPages(Scheme scheme = Scheme::Http);
};

}  // namespace quill::test
