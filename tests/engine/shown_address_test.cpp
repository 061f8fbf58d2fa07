// How the browser shows an address that WebKit holds, without any window
// or page: readable where that is safe and comes back as the same address,
// and never with a user name or password in it.

#include <gtest/gtest.h>

#include <string>

#include "engine/shown_address.h"
#include "tests/support/escaped.h"

namespace tarvenna {
namespace {

using testing::Escaped;

struct Shown {
  const char* held;   // as WebKit holds it
  const char* shown;  // as the browser shows it
};

const Shown kShown[] = {
    // Nothing to show.
    {"", ""},
    // Host names in their own script: Chinese, also with a port, and with
    // a label of each kind of Han.
    {"http://xn--rssq4t8yhem0c/", "http://天气预报/"},
    {"https://xn--rssq4t8yhem0c:8443/a", "https://天气预报:8443/a"},
    {"http://xn--fiqs8s.xn--fiqz9s/", "http://中国.中國/"},
    // Look-alikes of Latin names stay as they are: "аррӏе" in Cyrillic,
    // "аpple" with one Cyrillic letter.
    {"http://xn--80ak6aa92e.com/", "http://xn--80ak6aa92e.com/"},
    {"http://www.xn--pple-43d.com/login", "http://www.xn--pple-43d.com/login"},
    // UTF-8 in the path, the query and the fragment.
    {"http://127.0.0.1:8080/%E4%B8%AD%E6%96%87", "http://127.0.0.1:8080/中文"},
    {"http://a.example/s?q=%E5%A4%A9%E6%B0%94#%E9%A2%84", "http://a.example/s?q=天气#预"},
    {"http://xn--rssq4t8yhem0c/%E4%B8%AD", "http://天气预报/中"},
    // What reads otherwise once decoded keeps its escapes: blanks, slashes,
    // question marks, per cent and number signs of the name itself.
    {"http://a.example/b%20c%2F%3F%25%23d", "http://a.example/b%20c%2F%3F%25%23d"},
    {"http://a.example/%2541", "http://a.example/%2541"},
    // ... and so does what would not come back as the same address: bytes
    // that are no UTF-8, a right-to-left override, an ideographic space
    // (which Enter would trim), an accent apart from its letter (shown
    // composed), escapes in small letters (entered again, in capitals).
    {"http://a.example/%FF%E4", "http://a.example/%FF%E4"},
    {"http://a.example/txt%E2%80%AEexe", "http://a.example/txt%E2%80%AEexe"},
    {"http://a.example/a%E3%80%80", "http://a.example/a%E3%80%80"},
    {"http://a.example/e%CC%81", "http://a.example/e%CC%81"},
    {"http://a.example/%e4%b8%ad", "http://a.example/%e4%b8%ad"},
    // Never a user name or password, however long.
    {"http://user:pw@127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
    {"http://user@127.0.0.1/", "http://127.0.0.1/"},
    {"http://:pw@127.0.0.1/", "http://127.0.0.1/"},
    {"http://www.bank.example.com.login.login.login:pw@127.0.0.1/secure/",
     "http://127.0.0.1/secure/"},
    {"http://a%40b:p%40w@127.0.0.1/x@y", "http://127.0.0.1/x@y"},
    {"http://user@xn--rssq4t8yhem0c/%E4%B8%AD", "http://天气预报/中"},
    {"ftp://user:pw@a.example/", "ftp://a.example/"},
    // IPv6 hosts, with and without a port.
    {"http://[::1]:8080/%E4%B8%AD", "http://[::1]:8080/中"},
    {"http://[2001:db8::1]/", "http://[2001:db8::1]/"},
    {"http://u:p@[::1]/", "http://[::1]/"},
    // Local files, the browser's own pages, a scheme nobody knows.
    {"file:///tmp/%E4%B8%AD%E6%96%87.html", "file:///tmp/中文.html"},
    {"file:///tmp/a%20b.html", "file:///tmp/a%20b.html"},
    {"about:blank", "about:blank"},
    {"tarvenna://home/", "tarvenna://home/"},
    {"foo:<b>bar</b>&amp;", "foo:<b>bar</b>&amp;"},
    // What is no address at all stays as it came.
    {"not an address", "not an address"},
    {"http://a b/", "http://a b/"},
    {"http://", "http://"},
    {":", ":"},
};

TEST(ShownAddress, ReadableSafeAndTheSameWhenEnteredAgain) {
  for (const Shown& c : kShown) {
    SCOPED_TRACE(std::string("held \"") + Escaped(c.held) + "\"");
    EXPECT_EQ(Escaped(engine::ShownAddress(c.held)), Escaped(c.shown));
  }
}

}  // namespace
}  // namespace tarvenna
