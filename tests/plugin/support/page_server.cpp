/*
 * Starts a Python page server as a child process, learns its port from the first line it prints
 * and builds page addresses from that. For HTTPS, openssl first makes a one-day certificate in a
 * temporary folder, and the paths of the certificate and key go to the server as extra arguments.
 * The destructor removes that folder and sends the child SIGTERM.
 */
#include "tests/plugin/support/page_server.h"

#include <glib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

namespace quill::test {
namespace {

// argv must hold at least the program's name, which is looked up in PATH with no shell between. A
// failed spawn reports GLib's error, a failed exit what the program wrote to stderr.
std::string run(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  gchar* out = nullptr;
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out,
                    &err, &status, &error) ||
      !g_spawn_check_wait_status(status, nullptr)) {
    const std::string why = error ? error->message : (err ? err : "");
    g_free(out);
    g_free(err);
    if (error) g_error_free(error);
    throw std::runtime_error("Cannot run " + argv[0] + ": " + why);
  }
  std::string result = out ? out : "";
  g_free(out);
  g_free(err);
  return result;
}

}  // namespace

PageServer::PageServer(Scheme scheme) {
  std::vector<std::string> argv = {"python3", QUILL_TEST_SUPPORT "/serve.py", QUILL_TEST_PAGES};
  if (scheme == Scheme::HttpsSelfSigned) {
    gchar* dir = g_dir_make_tmp("quill-cert-XXXXXX", nullptr);
    if (dir == nullptr) throw std::runtime_error("Cannot make a folder for the certificate");
    certificates_ = dir;
    g_free(dir);
    const std::string cert = certificates_ + "/cert.pem", key = certificates_ + "/key.pem";
    run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
         "/CN=127.0.0.1", "-keyout", key, "-out", cert});
    argv.push_back(cert);
    argv.push_back(key);
  }
  // The pointers lead into the strings of argv, so they are gathered only once its last argument
  // is in.
  std::vector<char*> args;
  for (auto& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  gint out = -1;
  GError* error = nullptr;
  if (!g_spawn_async_with_pipes(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr,
                                nullptr, &pid_, nullptr, &out, nullptr, &error)) {
    const std::string why = error->message;
    g_error_free(error);
    throw std::runtime_error("Cannot start the page server: " + why);
  }
  std::string port;
  char c = 0;
  while (read(out, &c, 1) == 1 && c != '\n') port += c;
  close(out);
  if (port.empty()) throw std::runtime_error("The page server did not say its port");
  base_ = std::string(scheme == Scheme::Http ? "http" : "https") + "://127.0.0.1:" + port + "/";
}

PageServer::~PageServer() {
  if (!certificates_.empty()) {
    std::error_code ignored;  // nothing to report once the tests are over
    std::filesystem::remove_all(certificates_, ignored);
  }
  // kill with -1 would signal every process this one may signal, so only a real child's id goes
  // on.
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  g_spawn_close_pid(pid_);
}

std::string PageServer::url(const std::string& page) const { return base_ + page; }

}  // namespace quill::test
