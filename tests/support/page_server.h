// The one page server of the tests: HTTP (or HTTPS with a throwaway self-signed certificate) on
// 127.0.0.1, in this process, answering on the test's main loop. It serves the responses a test
// gives it, then the files of a folder when it has one.
#pragma once

#include <libsoup/soup.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace quill::testing {

struct Response {
  explicit Response(std::string body = "", std::string contentType = "text/html; charset=utf-8")
      : body(std::move(body)), contentType(std::move(contentType)) {}
  Response& header(std::string name, std::string value) {
    headers.emplace_back(std::move(name), std::move(value));
    return *this;
  }
  // Sends the whole length and the first `bytes` of the body, the rest only on release().
  Response& holdAfter(std::size_t bytes) {
    heldAfter = bytes;
    return *this;
  }
  std::string body;
  std::optional<std::size_t> heldAfter;
  std::string contentType;
  std::vector<std::pair<std::string, std::string>> headers;
  int status = 200;
  bool held = false;  // not answered at all, not even its headers: the load never commits
};

class PageServer {
 public:
  enum class Scheme { Http, HttpsSelfSigned };
  // With a folder, a path no response was given for is a file of that folder.
  explicit PageServer(Scheme scheme = Scheme::Http, std::string folder = "");
  PageServer(const PageServer&) = delete;
  PageServer& operator=(const PageServer&) = delete;
  ~PageServer();

  // The address of `path`, which starts with "/".
  std::string url(const std::string& path) const;
  void serve(const std::string& path, Response response);
  // Stops answering: connections to its port are refused until listen() is called again.
  void stopListening();
  // Listens again on the same port.
  void listen();
  // Sends the rest of the responses held at `path` (see Response::holdAfter).
  void release(const std::string& path);
  // Paths under `path` need basic authentication as `user` with `password`.
  void protect(const std::string& path, const std::string& user, const std::string& password);

 private:
  static void handle(SoupServer*, SoupServerMessage*, const char* path, GHashTable*, gpointer);
  static void onHeldFinished(SoupServerMessage*, gpointer);
  bool serveFile(SoupServerMessage* message, const std::string& path) const;

  std::unique_ptr<TempFolder> certificate_;  // the HTTPS key and certificate, while it serves
  SoupServer* server_ = nullptr;
  SoupServerListenOptions options_;
  int port_ = 0;
  std::string base_;
  std::string folder_;
  std::map<std::string, Response> responses_;
  std::multimap<std::string, SoupServerMessage*> held_;  // path → response waiting for its rest
  std::map<std::string, std::pair<std::string, std::string>> logins_;  // realm → user, password
};

}  // namespace quill::testing
