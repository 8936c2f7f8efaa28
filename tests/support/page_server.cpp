#include "tests/support/page_server.h"

#include <algorithm>
#include <stdexcept>

namespace quill::testing {
namespace {

// Takes ownership of `error`: the text is copied out before the error is freed, so the caller must
// not use it afterwards. Null gives "unknown error".
std::string takeMessage(GError* error) {
  std::string message = error != nullptr ? error->message : "unknown error";
  if (error != nullptr) g_error_free(error);
  return message;
}

// A key and a certificate for 127.0.0.1, good for a day, in `folder`.
GTlsCertificate* makeCertificate(const std::string& folder) {
  const std::string cert = folder + "/cert.pem", key = folder + "/key.pem";
  // With -nodes the key is written without a passphrase, so GLib can read it back without asking
  // for one.
  const char* argv[] = {"openssl", "req",       "-x509", "-newkey",    "rsa:2048",
                        "-nodes",  "-days",     "1",     "-subj",      "/CN=127.0.0.1",
                        "-keyout", key.c_str(), "-out",  cert.c_str(), nullptr};
  gint status = 0;
  GError* error = nullptr;
  // Two things can go wrong: openssl cannot be started, or it runs and exits with a failure. The
  // second check runs only when the first call succeeded, so `error` is set at most once.
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                    GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                G_SPAWN_STDERR_TO_DEV_NULL),
                    nullptr, nullptr, nullptr, nullptr, &status, &error) ||
      !g_spawn_check_wait_status(status, &error))
    throw std::runtime_error("Cannot make a certificate with openssl: " + takeMessage(error));
  GTlsCertificate* certificate =
      g_tls_certificate_new_from_files(cert.c_str(), key.c_str(), &error);
  if (certificate == nullptr)
    throw std::runtime_error("Cannot read the certificate: " + takeMessage(error));
  // The reference belongs to the caller, who must drop it.
  return certificate;
}

}  // namespace

PageServer::PageServer(Scheme scheme, std::string folder)
    : options_(SOUP_SERVER_LISTEN_IPV4_ONLY), folder_(std::move(folder)) {
  if (scheme == Scheme::HttpsSelfSigned) {
    certificate_ = std::make_unique<TempFolder>("quill-cert");
    GTlsCertificate* certificate = makeCertificate(certificate_->path());
    server_ = soup_server_new("tls-certificate", certificate, nullptr);
    // The server holds its own reference through the property, so the one from makeCertificate()
    // is dropped here.
    g_object_unref(certificate);
    options_ = SoupServerListenOptions(options_ | SOUP_SERVER_LISTEN_HTTPS);
  } else {
    server_ = soup_server_new(nullptr, nullptr);
  }
  // A constructor that throws never gets its destructor run, so the server is released here. The
  // members that own what they hold, such as the certificate folder, clean up by themselves.
  try {
    // port_ is still 0, which lets the system choose a free port.
    listen();
  } catch (...) {
    g_object_unref(server_);
    throw;
  }
  GSList* uris = soup_server_get_uris(server_);
  // The chosen port is kept, so a later listen() takes the same one and addresses already handed
  // out by url() stay valid.
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  base_ = std::string(scheme == Scheme::Http ? "http" : "https") +
          "://127.0.0.1:" + std::to_string(port_);
  // A null path makes this the handler for all paths. It is given `this`, so the object must stay
  // where it is while the server runs.
  soup_server_add_handler(server_, nullptr, handle, this, nullptr);
}

// The handler, the responses and the logins stay in place, so listen() has only the socket to open
// again.
void PageServer::stopListening() { soup_server_disconnect(server_); }

// Called first by the constructor with port 0, then by tests with the port found there. It throws
// if the port cannot be had.
void PageServer::listen() {
  GError* error = nullptr;
  if (!soup_server_listen_local(server_, static_cast<guint>(port_), options_, &error))
    throw std::runtime_error("The page server cannot listen: " + takeMessage(error));
}

PageServer::~PageServer() { g_object_unref(server_); }

std::string PageServer::url(const std::string& path) const { return base_ + path; }

void PageServer::serve(const std::string& path, Response response) {
  // A second response for the same path replaces the first. Leave the response of a held path as
  // it is until release(), which looks it up again to find the remaining bytes.
  responses_[path] = std::move(response);
}

// The path serves as the realm too, which is how the callback finds the right login: it gets the
// domain, and the domain's realm is the key in logins_.
void PageServer::protect(const std::string& path, const std::string& user,
                         const std::string& password) {
  logins_[path] = {user, password};
  SoupAuthDomain* domain = soup_auth_domain_basic_new("realm", path.c_str(), nullptr);
  soup_auth_domain_add_path(domain, path.c_str());
  soup_auth_domain_basic_set_auth_callback(
      domain,
      [](SoupAuthDomain* domain, SoupServerMessage*, const char* user, const char* password,
         gpointer self) -> gboolean {
        // Looked up at each request, so protecting the same path again changes the login that is
        // accepted.
        auto& login = static_cast<PageServer*>(self)->logins_[soup_auth_domain_get_realm(domain)];
        return login.first == user && login.second == password;
      },
      this, nullptr);
  soup_server_add_auth_domain(server_, domain);
  // The server keeps its own reference to the domain.
  g_object_unref(domain);
}

// A file of the folder; its content type guessed from its name and content, never cached.
bool PageServer::serveFile(SoupServerMessage* message, const std::string& path) const {
  // False means "no such file" to handle(), which then answers 404. Two dots anywhere in the path
  // are refused, even inside a name such as "/a..b".
  if (folder_.empty() || path.find("..") != std::string::npos) return false;
  gchar* contents = nullptr;
  gsize size = 0;
  if (!g_file_get_contents((folder_ + path).c_str(), &contents, &size, nullptr)) return false;
  gchar* type =
      g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(contents), size, nullptr);
  gchar* mime = g_content_type_get_mime_type(type);
  soup_server_message_set_status(message, 200, nullptr);
  soup_message_headers_append(soup_server_message_get_response_headers(message), "Cache-Control",
                              "no-store");
  // SOUP_MEMORY_TAKE hands `contents` to the message, which frees it; freeing it here as well
  // would be a double free. The two type strings stay ours and are freed below.
  soup_server_message_set_response(message, mime != nullptr ? mime : "application/octet-stream",
                                   SOUP_MEMORY_TAKE, contents, size);
  g_free(mime);
  g_free(type);
  return true;
}

void PageServer::handle(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*,
                        gpointer data) {
  auto& self = *static_cast<PageServer*>(data);
  // The match is on the exact path, and a response given by the test wins over a file of the same
  // name.
  auto found = self.responses_.find(path);
  if (found == self.responses_.end()) {
    if (!self.serveFile(message, path)) soup_server_message_set_status(message, 404, nullptr);
    return;
  }
  const Response& response = found->second;
  // Paused before a status is set, and not entered in held_, so release() does not resume it.
  if (response.held) {
    soup_server_message_pause(message);
    return;
  }
  soup_server_message_set_status(message, response.status, nullptr);
  for (const auto& [name, value] : response.headers)
    soup_message_headers_append(soup_server_message_get_response_headers(message), name.c_str(),
                                value.c_str());
  if (!response.heldAfter) {
    soup_server_message_set_response(message, response.contentType.c_str(), SOUP_MEMORY_COPY,
                                     response.body.data(), response.body.size());
    return;
  }
  SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
  soup_message_headers_set_content_type(headers, response.contentType.c_str(), nullptr);
  // The full length is announced although part of the body follows later: for a body of 10 bytes
  // held after 4, the client is told 10 and gets 4, so it knows that 6 are still to come.
  soup_message_headers_set_content_length(headers, goffset(response.body.size()));
  // The smaller of the two sizes, so a hold point beyond the end sends the whole body. The body is
  // not marked complete, which is what keeps the message waiting.
  soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY,
                           response.body.data(),
                           std::min(*response.heldAfter, response.body.size()));
  // A path may be requested several times before it is released, so there is one entry for each
  // message. The signal below removes the entry if the message ends first, before the pointer goes
  // stale.
  self.held_.emplace(path, message);
  g_signal_connect(message, "finished", G_CALLBACK(onHeldFinished), data);
}

// The response went out whole, or the client went away: nothing is left to release.
void PageServer::onHeldFinished(SoupServerMessage* message, gpointer self) {
  auto& held = static_cast<PageServer*>(self)->held_;
  // The signal names the message and not its path, so the whole map is searched. Other messages
  // held at the same path stay.
  std::erase_if(held, [&](const auto& entry) { return entry.second == message; });
}

void PageServer::release(const std::string& path) {
  // Throws std::out_of_range for a path that was never given a response. With a response but
  // nothing held, the rest does nothing.
  const Response& response = responses_.at(path);
  auto [first, last] = held_.equal_range(path);
  // The messages are copied out and their entries erased first, so the loop does not depend on
  // held_ while the messages are being resumed.
  std::vector<SoupServerMessage*> messages;
  for (auto it = first; it != last; ++it) messages.push_back(it->second);
  held_.erase(first, last);
  for (SoupServerMessage* message : messages) {
    g_signal_handlers_disconnect_by_func(message, gpointer(onHeldFinished), this);
    SoupMessageBody* body = soup_server_message_get_response_body(message);
    // The same sum as in handle(), so the parts meet exactly: 10 bytes held after 4 leave 6 to
    // send here, and a hold after 20 leaves none.
    const std::size_t sent = std::min(*response.heldAfter, response.body.size());
    soup_message_body_append(body, SOUP_MEMORY_COPY, response.body.data() + sent,
                             response.body.size() - sent);
    // Completing comes before unpausing, so that the resumed message finds both the last bytes and
    // the end of the body.
    soup_message_body_complete(body);
    soup_server_message_unpause(message);
  }
}

}  // namespace quill::testing
