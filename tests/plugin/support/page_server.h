#pragma once

#include <sys/types.h>

#include <string>

namespace quill::test {

// The test pages served from 127.0.0.1 by a small server this test starts; over HTTPS with a
// throwaway self-signed certificate when asked.
class PageServer {
 public:
  enum class Scheme { Http, HttpsSelfSigned };
  explicit PageServer(Scheme scheme = Scheme::Http);
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  ~PageServer();

  // The address of a page under tests/plugin/pages.
  std::string url(const std::string& page) const;

 private:
  std::string
      certificates_;  // the folder of the HTTPS key and certificate, removed with the server
  pid_t pid_ = -1;
  std::string base_;
};

}  // namespace quill::test
