#pragma once
// A web server inside the test process, on 127.0.0.1 and a port of its
// own, serving a catalogue of pages that each test fills in; plain HTTP, or
// HTTPS with the certificate nobody vouches for of tests/fixtures/tls.

#include <functional>
#include <map>
#include <string>
#include <vector>

typedef struct _GHashTable GHashTable;

typedef struct _SoupServer SoupServer;
typedef struct _SoupServerMessage SoupServerMessage;

namespace tarvenna::testing {

// A whole page in UTF-8 with a title and a body, no margin.
inline std::string Page(const std::string& title, const std::string& body) {
  return "<!DOCTYPE html><html><head><meta charset=utf-8><title>" + title +
         "</title></head><body style='margin:0'>" + body + "</body></html>";
}

// A style that makes an element cover the whole page, so that a click
// anywhere on it lands there.
inline constexpr const char* kCover = "position:fixed;inset:0;display:block;background:#cde";

class HttpServer {
 public:
  using Handler = std::function<void(SoupServerMessage*)>;

  enum class Certificate { kNone, kSelfSigned };

  // port: 0 for any free one.
  explicit HttpServer(Certificate certificate = Certificate::kNone, int port = 0);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // "http://127.0.0.1:PORT" + path, or "https://...".
  std::string Url(const std::string& path) const;
  // "127.0.0.1:PORT" + path: what a user types without a scheme.
  std::string HostPort(const std::string& path) const;
  int Port() const { return port_; }
  // Listens on IPv6's loopback too, at the same port: then
  // "http://[::1]:PORT" + path reaches the same pages.
  void AlsoOnIpv6();
  std::string Ipv6Url(const std::string& path) const;

  // A page with a body and content type.
  void Page(const std::string& path, const std::string& body, const std::string& type = "text/html; charset=utf-8");
  // "<title>title</title>" and a little text.
  void TitledPage(const std::string& path, const std::string& title);
  // Sends the start of a page, then nothing more until the server goes.
  // The default start is too little for WebKit to show anything of it.
  void StalledPage(const std::string& path,
                   const std::string& start = "<!DOCTYPE html><html><head><title>Slow</title></head><body><p>Loading");
  // Anything else.
  void Handle(const std::string& path, Handler handler);

  // The paths requested so far, in order.
  const std::vector<std::string>& Requests() const { return requests_; }

 private:
  static void Serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, void* self);

  SoupServer* server_;
  int port_ = 0;
  const char* scheme_;
  std::map<std::string, Handler> handlers_;
  std::vector<std::string> requests_;
  std::vector<SoupServerMessage*> stalled_;
};

}  // namespace tarvenna::testing
