#pragma once
// A server that answers with bytes of the test's own, as they are: for
// what no well-behaved server sends (a body cut short of what its head
// declares, a chunk that never ends) and for a body that never ends. On
// 127.0.0.1 and a port of its own, in the test's main loop.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

typedef struct _GSocketService GSocketService;

namespace tarvenna::testing {

class RawServer {
 public:
  // What the server does once it has sent an answer's bytes.
  enum class Then {
    kClose,        // ends the connection: the body stops there
    kHold,         // keeps it open and sends nothing more
    kSendForever,  // goes on sending the body, a little at a time, until the browser lets go
  };

  RawServer();
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  // A request for path is answered with bytes (a status line, a head and
  // what of the body there is), then as then says.
  void Answer(const std::string& path, std::string bytes, Then then);

  std::string Url(const std::string& path) const;
  std::string HostPort(const std::string& path) const;

  // Sends bytes on every connection that is held open, then does as then
  // says.
  void SendOnHeld(const std::string& bytes, Then then);

  // Connections that the browser has not let go of yet.
  int OpenConnections() const { return static_cast<int>(connections_.size()); }
  // Bytes sent so far, over all connections.
  std::uint64_t Sent() const { return sent_; }

 private:
  struct Connection;
  struct Trampolines;

  void Close(Connection* connection);

  GSocketService* service_;
  int port_ = 0;
  std::map<std::string, std::pair<std::string, Then>> answers_;
  std::map<Connection*, std::unique_ptr<Connection>> connections_;
  std::map<Connection*, std::unique_ptr<Connection>> closing_;  // closed, still hearing back
  std::uint64_t sent_ = 0;
};

// The head of a response of 200 with the type given, named for saving
// ("attachment; filename=..."), with the lines given that say how its body
// ends ("Content-Length: 100\r\n").
std::string ResponseHead(const std::string& type, const std::string& filename, const std::string& framing);
// One chunk of a chunked body, as it goes over the wire.
std::string Chunk(const std::string& data);

}  // namespace tarvenna::testing
