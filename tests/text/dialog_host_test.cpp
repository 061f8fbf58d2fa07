// How a dialog names the host that asks, without any window or engine.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/escaped.h"
#include "text/dialog_host.h"

namespace tarvenna {
namespace {

using testing::Escaped;

struct Host {
  std::string host;
  int port;
  std::string named;
};

const Host kHosts[] = {
    {"127.0.0.1", 8080, "127.0.0.1:8080"},
    {"example.org", -1, "example.org"},
    {"example.org", 0, "example.org:0"},
    {"例子.中国", 443, "例子.中国:443"},
    // IPv6 in brackets, with its port outside them, whether the host came
    // with brackets (WebKit's) or without (GLib's).
    {"::1", 8080, "[::1]:8080"},
    {"::1", -1, "[::1]"},
    {"[::1]", 8080, "[::1]:8080"},
    {"[::1]", -1, "[::1]"},
    {"2001:db8::8:800:200c:417a", 80, "[2001:db8::8:800:200c:417a]:80"},
    {"fe80::1%eth0", 8080, "[fe80::1%eth0]:8080"},
    {"::ffff:127.0.0.1", 1, "[::ffff:127.0.0.1]:1"},
    // No host: nothing to name.
    {"", 8080, ""},
    {"", -1, ""},
};

TEST(DialogHost, NamesTheHostWithItsPortAndIPv6InBrackets) {
  for (const Host& h : kHosts) {
    SCOPED_TRACE("host \"" + Escaped(h.host) + "\", port " + std::to_string(h.port));
    EXPECT_EQ(Escaped(text::DialogHost(h.host, h.port)), Escaped(h.named));
  }
}

struct Address {
  std::string address;
  std::string named;
};

const Address kAddresses[] = {
    {"http://127.0.0.1:8080/a?b=c", "127.0.0.1:8080"},
    {"https://example.org/", "example.org"},
    {"http://example.org:80/", "example.org:80"},
    {"http://[::1]:8080/", "[::1]:8080"},
    {"http://[::1]/x", "[::1]"},
    {"http://[fe80::1%25eth0]:8080/", "[fe80::1%eth0]:8080"},
    {"http://user:secret@127.0.0.1:8080/", "127.0.0.1:8080"},
    {"tarvenna://home/", "home"},
    // Pages without a host, and what is no address.
    {"file:///tmp/a.html", ""},
    {"about:blank", ""},
    {"", ""},
    {"not an address", ""},
};

TEST(DialogHost, OfAPagesAddress) {
  for (const Address& a : kAddresses) {
    SCOPED_TRACE("address \"" + Escaped(a.address) + "\"");
    EXPECT_EQ(Escaped(text::DialogHostOf(a.address)), Escaped(a.named));
  }
}

}  // namespace
}  // namespace tarvenna
