/*
 * Speaks just enough HTTP over GIO's asynchronous streams to send stored bytes unaltered. Incoming
 * makes a Connection, Read gathers the request's head and picks the answer, and Wrote does what
 * its Then says; meanwhile Drained keeps reading to notice the browser letting go. Reads and
 * writes under way are counted in pending, and their callbacks pass through Over first. Close
 * moves a connection that still has some to closing_, where the last callback frees it.
 */
#include "tests/support/raw_server.h"

#include <gio/gio.h>

#include <cstdio>
#include <stdexcept>

namespace tarvenna::testing {
namespace {

// How much the endless body sends at a time, and how often: about 1.6 MB
// a second, so that a test that fails to stop it fills no disk.
constexpr std::size_t kPiece = 16 * 1024;
constexpr guint kEveryMs = 10;

}  // namespace

// Holds the memory that the asynchronous calls use, so it must outlive them: buffer serves the one
// read under way, answer or piece the one write.
struct RawServer::Connection {
  RawServer* server;
  GSocketConnection* socket;  // one reference
  GCancellable* cancellable = g_cancellable_new();
  std::string request;
  std::string answer;
  Then then = Then::kClose;
  std::string piece = std::string(kPiece, 'x');
  guint timer = 0;
  int pending = 0;  // reads and writes under way
  bool closed = false;
  bool held = false;  // all sent, waiting
  char buffer[4096];

  ~Connection();
  GInputStream* In() const { return g_io_stream_get_input_stream(G_IO_STREAM(socket)); }
  GOutputStream* Out() const { return g_io_stream_get_output_stream(G_IO_STREAM(socket)); }
};

struct RawServer::Trampolines {
  static gboolean Incoming(GSocketService*, GSocketConnection* socket, GObject*, gpointer self) {
    auto* server = static_cast<RawServer*>(self);
    auto connection = std::make_unique<Connection>();
    connection->server = server;
    // The signal only lends the socket.
    connection->socket = G_SOCKET_CONNECTION(g_object_ref(socket));
    Connection* c = connection.get();
    server->connections_[c] = std::move(connection);
    ReadMore(c);
    return TRUE;
  }

  static void ReadMore(Connection* c) {
    ++c->pending;
    g_input_stream_read_async(c->In(), c->buffer, sizeof c->buffer, G_PRIORITY_DEFAULT, c->cancellable, Read, c);
  }

  // Whether the connection, closed meanwhile, is done with: then it goes.
  static bool Over(Connection* c) {
    // The count drops first: with a read and a write under way at closing, the first callback
    // takes it from 2 to 1 and keeps the connection, the second takes it to 0 and frees it. After
    // a true result c must not be touched.
    --c->pending;
    if (!c->closed) return false;
    if (c->pending == 0) c->server->closing_.erase(c);
    return true;
  }

  static void Read(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (error) g_error_free(error);
    if (Over(c)) return;
    // 0 is the end of the stream and -1 an error; either way no full request will come.
    if (n <= 0) return c->server->Close(c);
    c->request.append(c->buffer, static_cast<std::size_t>(n));
    // The head may arrive in several reads, so the search covers all that has been gathered.
    const auto end = c->request.find("\r\n\r\n");
    if (end == std::string::npos) return ReadMore(c);
    // "GET /path HTTP/1.1"
    const auto space = c->request.find(' ');
    // In "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4 on.
    const auto second = c->request.find(' ', space + 1);
    const std::string path = c->request.substr(space + 1, second - space - 1);
    auto found = c->server->answers_.find(path);
    if (found == c->server->answers_.end()) {
      c->answer = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
      c->then = Then::kClose;
    } else {
      // A copy, so that a later Answer for the same path leaves the bytes being sent alone.
      c->answer = found->second.first;
      c->then = found->second.second;
    }
    // The callback comes from the main loop, not from within this call, so c is still there for
    // the read below.
    Write(c, c->answer);
    // Its end tells that the browser has let go.
    ReadToEnd(c);
  }

  static void Write(Connection* c, const std::string& bytes) {
    // The bytes are not copied: they must belong to the connection and stay unchanged until Wrote.
    ++c->pending;
    g_output_stream_write_all_async(c->Out(), bytes.data(), bytes.size(), G_PRIORITY_DEFAULT, c->cancellable, Wrote,
                                    c);
  }

  static void ReadToEnd(Connection* c) {
    ++c->pending;
    g_input_stream_read_async(c->In(), c->buffer, sizeof c->buffer, G_PRIORITY_DEFAULT, c->cancellable, Drained,
                              c);
  }

  static void Drained(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    GError* error = nullptr;
    const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(stream), result, &error);
    if (error) g_error_free(error);
    if (Over(c)) return;
    if (n <= 0) return c->server->Close(c);
    // What the browser sends after its request is dropped; the next read is there to catch the
    // end.
    ReadToEnd(c);
  }

  static void Wrote(GObject* stream, GAsyncResult* result, gpointer data) {
    auto* c = static_cast<Connection*>(data);
    gsize written = 0;
    GError* error = nullptr;
    const bool done = g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, &written, &error);
    if (error) g_error_free(error);
    if (Over(c)) return;
    // After a failure written still tells how much went out, so part of an answer counts too. A
    // connection closed meanwhile has already returned above and adds nothing.
    c->server->sent_ += written;
    if (!done) return c->server->Close(c);
    switch (c->then) {
      case Then::kClose: return c->server->Close(c);
      case Then::kHold: c->held = true; return;
      // then stays as it is, so each piece written comes back here and sets the next timer.
      case Then::kSendForever: c->timer = g_timeout_add(kEveryMs, Again, c); return;
    }
  }

  static gboolean Again(gpointer data) {
    auto* c = static_cast<Connection*>(data);
    // This source ends by the value returned, so its id is forgotten first; Close would otherwise
    // remove a source that no longer exists.
    c->timer = 0;
    Write(c, c->piece);
    return G_SOURCE_REMOVE;
  }
};

RawServer::RawServer() : service_(g_socket_service_new()) {
  GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  // Port 0 lets the system choose; the port chosen is read from bound below.
  GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
  GSocketAddress* bound = nullptr;
  GError* error = nullptr;
  const bool listening = g_socket_listener_add_address(G_SOCKET_LISTENER(service_), address, G_SOCKET_TYPE_STREAM,
                                                       G_SOCKET_PROTOCOL_TCP, nullptr, &bound, &error);
  g_object_unref(address);
  g_object_unref(loopback);
  if (!listening) {
    std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("raw server: " + message);
  }
  port_ = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound));
  g_object_unref(bound);
  g_signal_connect(service_, "incoming", G_CALLBACK(Trampolines::Incoming), this);
  g_socket_service_start(service_);
}

RawServer::~RawServer() {
  // New connections are shut out first, so that none joins the map while the loops below empty it.
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, this);
  while (!connections_.empty()) Close(connections_.begin()->first);
  // Each cancelled read and write still comes back once.
  while (!closing_.empty()) g_main_context_iteration(nullptr, TRUE);
  g_object_unref(service_);
}

void RawServer::Answer(const std::string& path, std::string bytes, Then then) {
  answers_[path] = {std::move(bytes), then};
}

void RawServer::SendOnHeld(const std::string& bytes, Then then) {
  for (const auto& [c, connection] : connections_)
    if (c->held) {
      // Cleared before the write, so that a second call does not start another one on the same
      // stream.
      c->held = false;
      c->then = then;
      // Kept in the connection, as the caller's bytes may be gone before they are sent.
      c->answer = bytes;
      Trampolines::Write(c, c->answer);
    }
}

std::string RawServer::Url(const std::string& path) const { return "http://" + HostPort(path); }

std::string RawServer::HostPort(const std::string& path) const {
  return "127.0.0.1:" + std::to_string(port_) + path;
}

void RawServer::Close(Connection* c) {
  auto found = connections_.find(c);
  // Closing twice does nothing.
  if (found == connections_.end()) return;
  // Keeps the connection alive to the end of this function, though it has left the map. With
  // nothing under way it is freed on return.
  std::unique_ptr<Connection> connection = std::move(found->second);
  connections_.erase(found);
  if (c->timer) g_source_remove(c->timer);
  c->timer = 0;
  c->closed = true;
  g_cancellable_cancel(c->cancellable);
  // At once: the stream would not close while a read or write is under way.
  g_socket_close(g_socket_connection_get_socket(c->socket), nullptr);
  // What is still under way comes back once more, cancelled: the
  // connection waits for that.
  if (c->pending > 0) closing_[c] = std::move(connection);
}

RawServer::Connection::~Connection() {
  g_object_unref(socket);
  g_object_unref(cancellable);
}

std::string ResponseHead(const std::string& type, const std::string& filename, const std::string& framing) {
  std::string head = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n";
  if (!filename.empty()) head += "Content-Disposition: attachment; filename=\"" + filename + "\"\r\n";
  // Each line in framing must bring its own line end; the last one added here is the blank line
  // that closes the head.
  return head + framing + "\r\n";
}

std::string Chunk(const std::string& data) {
  char size[32];
  // The size is in hexadecimal: 26 bytes give "1a". Empty data gives "0" and a blank line, which
  // ends a chunked body.
  std::snprintf(size, sizeof size, "%zx\r\n", data.size());
  return size + data + "\r\n";
}

}  // namespace tarvenna::testing
