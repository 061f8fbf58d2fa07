/*
 * Runs a libsoup server on the main context, so a request is answered only while the test runs the
 * loop. Requests enter through Serve, which records the path and calls the handler stored for it;
 * the page methods only store such handlers. A stalled page's message outlives its handler:
 * stalled_ keeps a reference until the browser gives up on it or the destructor ends it.
 */
#include "tests/support/http_server.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace tarvenna::testing {
namespace {

[[noreturn]] void Fail(GError* error) {
  // Copied first, as the message belongs to the error and goes with it.
  std::string text = error->message;
  g_error_free(error);
  throw std::runtime_error("test server: " + text);
}

SoupServer* NewServer(HttpServer::Certificate certificate) {
  if (certificate == HttpServer::Certificate::kNone) return soup_server_new(nullptr, nullptr);
  // TARVENNA_SOURCE_DIR must be set for HTTPS, since the certificate and its key are read from the
  // source tree.
  const std::string fixtures = std::string(std::getenv("TARVENNA_SOURCE_DIR")) + "/tests/fixtures/tls/";
  GError* error = nullptr;
  GTlsCertificate* tls = g_tls_certificate_new_from_files((fixtures + "127.0.0.1.pem").c_str(),
                                                          (fixtures + "127.0.0.1.key").c_str(), &error);
  if (!tls) Fail(error);
  SoupServer* server = soup_server_new("tls-certificate", tls, nullptr);
  // The server holds its own reference by now.
  g_object_unref(tls);
  return server;
}

}  // namespace

HttpServer::HttpServer(Certificate certificate, int port)
    : server_(NewServer(certificate)), scheme_(certificate == Certificate::kNone ? "http://" : "https://") {
  GError* error = nullptr;
  auto options = SOUP_SERVER_LISTEN_IPV4_ONLY;
  if (certificate != Certificate::kNone)
    options = static_cast<SoupServerListenOptions>(options | SOUP_SERVER_LISTEN_HTTPS);
  if (!soup_server_listen_local(server_, port, options, &error)) Fail(error);
  // Port 0 lets the system choose, so the real port is read back. There is one listener so far,
  // hence the first address is the right one.
  GSList* uris = soup_server_get_uris(server_);
  port_ = g_uri_get_port(static_cast<GUri*>(uris->data));
  g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  // A null path makes Serve answer for every path.
  soup_server_add_handler(server_, nullptr, Serve, this, nullptr);
}

HttpServer::~HttpServer() {
  for (SoupServerMessage* message : stalled_) {
    // Disconnected before the message ends, so that give_up can neither change the vector under
    // this loop nor drop the reference released below.
    g_signal_handlers_disconnect_by_data(message, this);
    soup_message_body_complete(soup_server_message_get_response_body(message));
    soup_server_message_unpause(message);
    g_object_unref(message);
  }
  soup_server_disconnect(server_);
  g_object_unref(server_);
}

std::string HttpServer::Url(const std::string& path) const { return scheme_ + HostPort(path); }

void HttpServer::AlsoOnIpv6() {
  GError* error = nullptr;
  auto options = SOUP_SERVER_LISTEN_IPV6_ONLY;
  if (std::string(scheme_) == "https://")
    options = static_cast<SoupServerListenOptions>(options | SOUP_SERVER_LISTEN_HTTPS);
  // Takes the port that IPv4 already got; if that one is in use on IPv6, this throws instead of
  // choosing another.
  if (!soup_server_listen_local(server_, port_, options, &error)) Fail(error);
}

std::string HttpServer::Ipv6Url(const std::string& path) const {
  return scheme_ + ("[::1]:" + std::to_string(port_)) + path;
}

std::string HttpServer::HostPort(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(port_) + path;
}

void HttpServer::Page(const std::string& path, const std::string& body, const std::string& type) {
  // The handler keeps its own copies of body and type, as it runs long after this call has
  // returned.
  handlers_[path] = [body, type](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(message, type.c_str(), SOUP_MEMORY_COPY, body.data(), body.size());
  };
}

void HttpServer::TitledPage(const std::string& path, const std::string& title) {
  Page(path, "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + title +
                 "</title></head><body><p>" + title + "</p></body></html>");
}

void HttpServer::StalledPage(const std::string& path, const std::string& start) {
  handlers_[path] = [this, start](SoupServerMessage* message) {
    soup_server_message_set_status(message, SOUP_STATUS_OK, nullptr);
    SoupMessageHeaders* headers = soup_server_message_get_response_headers(message);
    // Chunked framing declares no length, so the browser cannot take the start for the whole page.
    soup_message_headers_set_encoding(headers, SOUP_ENCODING_CHUNKED);
    soup_message_headers_set_content_type(headers, "text/html", nullptr);
    soup_message_body_append(soup_server_message_get_response_body(message), SOUP_MEMORY_COPY, start.data(),
                             start.size());
    // Hold the rest back for good: the page never finishes on its own.
    stalled_.push_back(static_cast<SoupServerMessage*>(g_object_ref(message)));
    // Unless the browser gives up on it first (Stop, or a newer load):
    // then there is nothing left to finish.
    auto give_up = +[](SoupServerMessage* given_up, gpointer self) {
      auto& stalled = static_cast<HttpServer*>(self)->stalled_;
      stalled.erase(std::remove(stalled.begin(), stalled.end(), given_up), stalled.end());
      // Removes the handlers of both signals, so that a message that sends both drops its one
      // reference once.
      g_signal_handlers_disconnect_by_data(given_up, self);
      // Not while the message is still telling of it.
      g_idle_add(+[](gpointer held) { return g_object_unref(held), G_SOURCE_REMOVE; }, given_up);
    };
    for (const char* signal : {"disconnected", "finished"})
      g_signal_connect(message, signal, G_CALLBACK(give_up), this);
  };
}

void HttpServer::Handle(const std::string& path, Handler handler) { handlers_[path] = std::move(handler); }

void HttpServer::Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, void* data) {
  auto* self = static_cast<HttpServer*>(data);
  // Recorded before the lookup, so a path that gets a 404 is listed too. libsoup passes the path
  // without its query: "/a?b=1" is recorded and looked up as "/a".
  self->requests_.push_back(path);
  auto it = self->handlers_.find(path);
  if (it == self->handlers_.end()) {
    soup_server_message_set_status(message, SOUP_STATUS_NOT_FOUND, nullptr);
    return;
  }
  it->second(message);
}

}  // namespace tarvenna::testing
