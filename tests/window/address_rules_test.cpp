// What Enter makes of a typed text, without any window or engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/address.h"
#include "window/address_rules.h"

namespace tarvenna {
namespace {

struct Completion {
  std::string typed;
  std::string completed;
};

const Completion kCompletions[] = {
    // Nothing, or too little to carry a scheme: "http://" goes in front,
    // even of the beginnings of "http://" itself.
    {"", "http://"},
    {"h", "http://h"},
    {"http:/", "http://http:/"},
    {"http:", "http://http:"},
    {"http", "http://http"},
    // A bare host, with a port and path: the colon of the port is no scheme.
    {"127.0.0.1:8080/x", "http://127.0.0.1:8080/x"},
    {"example.org:8080/x", "http://example.org:8080/x"},
    {"example.org", "http://example.org"},
    // Already complete, in any letter case.
    {"http://", "http://"},
    {"http://a", "http://a"},
    {"https://example.org", "https://example.org"},
    {"HTTP://example.org", "HTTP://example.org"},
    {"HtTpS://example.org/A?b=C", "HtTpS://example.org/A?b=C"},
    {"ftp://x", "ftp://x"},
    {"file:///tmp/a", "file:///tmp/a"},
    {"about:blank", "about:blank"},
    {"ABOUT:blank", "ABOUT:blank"},
    {"about:", "about:"},
    // Any scheme name: a letter, then letters, digits, "+", "-" and ".".
    {"a+b-c.d://x", "a+b-c.d://x"},
    {"a://", "a://"},
    {"x1://y", "x1://y"},
    {"1http://x", "http://1http://x"},
    {"+a://x", "http://+a://x"},
    {"://x", "http://://x"},
    {"a b://x", "http://a b://x"},
    {"\xC3\xA9://x", "http://\xC3\xA9://x"},  // é is no scheme letter
    // A scheme without "://" is not taken for one: a typed script or data
    // address stays a host name to look up, never something to run.
    {"javascript:alert(1)", "http://javascript:alert(1)"},
    {"data:text/html,x", "http://data:text/html,x"},
    {"mailto:a@example.org", "http://mailto:a@example.org"},
    {"about", "http://about"},
    // White space at both ends goes first; inside it stays.
    {" http://example.org", "http://example.org"},
    {"\t http://a \n", "http://a"},
    {"  example.org  ", "http://example.org"},
    {"   ", "http://"},
    {"\r\n", "http://"},
    {"http://a b", "http://a b"},
    {" http ://a", "http://http ://a"},
    // Unicode spaces too: the ideographic space of Chinese input, the
    // no-break space of pasted web text, the line separator.
    {"\xE3\x80\x80http://a\xE3\x80\x80", "http://a"},
    {"\xE3\x80\x80\xE3\x80\x80" "example.org", "http://example.org"},
    {"\xC2\xA0http://a\xC2\xA0", "http://a"},
    {"\xE2\x80\xA8http://a", "http://a"},
    // Chinese text is kept as it is.
    {"\xE4\xBD\xA0\xE5\xA5\xBD", "http://\xE4\xBD\xA0\xE5\xA5\xBD"},
    {"http://\xE4\xBD\xA0\xE5\xA5\xBD/", "http://\xE4\xBD\xA0\xE5\xA5\xBD/"},
    // Bytes that are no UTF-8 are no white space either: kept, not trimmed.
    {"\xFF\xFE", "http://\xFF\xFE"},
    {"\x80http://a", "http://\x80http://a"},
    {"http://a\xFF", "http://a\xFF"},
    {"http://a \x80", "http://a \x80"},
    {" \x80 ", "http://\x80"},
    {"\xE3\x80", "http://\xE3\x80"},
    {"http://a\xE3\x80", "http://a\xE3\x80"},
};

// Shows every byte, so a failing case with odd bytes can be told apart.
std::string Escaped(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      shown += code;
    }
  }
  return shown;
}

TEST(CompleteAddress, CompletesAsAUserMeansIt) {
  for (const Completion& c : kCompletions) {
    SCOPED_TRACE("typed \"" + Escaped(c.typed) + "\"");
    EXPECT_EQ(Escaped(window::CompleteAddress(c.typed)), Escaped(c.completed));
  }
}

// Go hands the engine the text as it stands; the engine makes a loadable
// address of it by the same rule, without the trimming.
TEST(CompleteAddress, EngineLoadsWhatEnterWouldHaveCompleted) {
  for (const Completion& c : kCompletions) {
    const bool untrimmed = c.completed == c.typed || c.completed == "http://" + c.typed;
    if (!untrimmed) continue;
    SCOPED_TRACE("typed \"" + Escaped(c.typed) + "\"");
    EXPECT_EQ(Escaped(engine::LoadableAddress(c.typed)), Escaped(c.completed));
    EXPECT_EQ(engine::IsCompleteAddress(c.typed), c.completed == c.typed);
  }
}

}  // namespace
}  // namespace tarvenna
