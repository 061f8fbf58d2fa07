// What Enter makes of a typed text, without any window or engine.

#include <gtest/gtest.h>

#include <string>

#include "text/address.h"
#include "engine/home_page.h"
#include "tests/support/escaped.h"
#include "text/address.h"

namespace tarvenna {
namespace {

using testing::Escaped;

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
    // Already complete: the web's two schemes, local files, the browser's
    // own pages and "about:", in any letter case.
    {"http://", "http://"},
    {"http://a", "http://a"},
    {"https://example.org", "https://example.org"},
    {"HTTP://example.org", "HTTP://example.org"},
    {"HTTPS://x", "HTTPS://x"},
    {"HtTpS://example.org/A?b=C", "HtTpS://example.org/A?b=C"},
    {"file:///tmp/a", "file:///tmp/a"},
    {"File:///tmp", "File:///tmp"},
    {"tarvenna://home/", "tarvenna://home/"},
    {"TarVenna://home/", "TarVenna://home/"},
    {"about:blank", "about:blank"},
    {"ABOUT:blank", "ABOUT:blank"},
    {"about:", "about:"},
    // Any other text gets "http://" in front, whatever scheme it names: a
    // pasted script most of all, which would otherwise run in the page
    // shown ("//" opens a comment that the escaped line break ends).
    {"javascript://%0Adocument.body.innerHTML+='x'", "http://javascript://%0Adocument.body.innerHTML+='x'"},
    {"JavaScript://x", "http://JavaScript://x"},
    {"javascript:alert(1)", "http://javascript:alert(1)"},
    {"data:text/html,x", "http://data:text/html,x"},
    {"data://x", "http://data://x"},
    {"ftp://x", "http://ftp://x"},
    {"view-source:http://a", "http://view-source:http://a"},
    {"mailto:a@example.org", "http://mailto:a@example.org"},
    {"a+b-c.d://x", "http://a+b-c.d://x"},
    {"a://", "http://a://"},
    {"httpx://a", "http://httpx://a"},
    {"https:/x", "http://https:/x"},
    {"https:", "http://https:"},
    {"file:/tmp", "http://file:/tmp"},
    {"file//x", "http://file//x"},
    {"tarvenna:home", "http://tarvenna:home"},
    {"tarvenna:/", "http://tarvenna:/"},
    {"about", "http://about"},
    {"1http://x", "http://1http://x"},
    {"://x", "http://://x"},
    {"\xC3\xA9://x", "http://\xC3\xA9://x"},
    // White space before the text goes first; inside and after it stays,
    // as typed.
    {" http://example.org", "http://example.org"},
    {"\t http://a \n", "http://a \n"},
    {"  example.org  ", "http://example.org  "},
    {"http://a ", "http://a "},
    {"example.org\t", "http://example.org\t"},
    {"   ", "http://"},
    {"\r\n", "http://"},
    {"http://a b", "http://a b"},
    {" http ://a", "http://http ://a"},
    {" ftp://x", "http://ftp://x"},
    {"\tjavascript://x", "http://javascript://x"},
    {"\x01http://a", "http://\x01http://a"},
    // Unicode spaces too: the ideographic space of Chinese input, the
    // no-break space of pasted web text, the line separator.
    {"\xE3\x80\x80http://a\xE3\x80\x80", "http://a\xE3\x80\x80"},
    {"\xE3\x80\x80\xE3\x80\x80" "example.org", "http://example.org"},
    {"\xC2\xA0http://a\xC2\xA0", "http://a\xC2\xA0"},
    {"\xE2\x80\xA8http://a", "http://a"},
    // Chinese text is kept as it is.
    {"\xE4\xBD\xA0\xE5\xA5\xBD", "http://\xE4\xBD\xA0\xE5\xA5\xBD"},
    {"http://\xE4\xBD\xA0\xE5\xA5\xBD/", "http://\xE4\xBD\xA0\xE5\xA5\xBD/"},
    // Bytes that are no UTF-8 are no white space either: kept, not trimmed.
    {"\xFF\xFE", "http://\xFF\xFE"},
    {"\x80http://a", "http://\x80http://a"},
    {"http://a\xFF", "http://a\xFF"},
    {"http://a \x80", "http://a \x80"},
    {" \x80 ", "http://\x80 "},
    {"\xE3\x80", "http://\xE3\x80"},
    {"http://a\xE3\x80", "http://a\xE3\x80"},
};

TEST(CompleteAddress, CompletesAsAUserMeansIt) {
  for (const Completion& c : kCompletions) {
    SCOPED_TRACE("typed \"" + Escaped(c.typed) + "\"");
    EXPECT_EQ(Escaped(text::CompleteAddress(c.typed)), Escaped(c.completed));
  }
}

// Go hands the engine the text as it stands; the engine makes a loadable
// address of it by the same rule, without the trimming.
TEST(CompleteAddress, EngineLoadsWhatEnterWouldHaveCompleted) {
  for (const Completion& c : kCompletions) {
    const bool untrimmed = c.completed == c.typed || c.completed == "http://" + c.typed;
    if (!untrimmed) continue;
    SCOPED_TRACE("typed \"" + Escaped(c.typed) + "\"");
    EXPECT_EQ(Escaped(text::LoadableAddress(c.typed)), Escaped(c.completed));
    EXPECT_EQ(text::IsCompleteAddress(c.typed), c.completed == c.typed);
  }
}

// The start page's own address is one to keep.
TEST(CompleteAddress, KeepsTheHomeAddress) {
  EXPECT_EQ(text::CompleteAddress(engine::kHomeAddress), engine::kHomeAddress);
  EXPECT_TRUE(text::IsCompleteAddress(engine::kHomeAddress));
}

// Whether WebKit would run a text as a script in the page shown: it reads
// an address as the URL standard does, so C0 controls and blanks at either
// end go, and so do tabs and line breaks anywhere.
TEST(RunsScript, KnowsEverySpellingOfTheScriptScheme) {
  using namespace std::string_literals;
  const struct {
    std::string text;
    bool runs;
  } cases[] = {
      {"javascript:alert(1)", true},
      {"javascript:", true},
      {"JAVASCRIPT:x", true},
      {"JavaScript://%0Ax", true},
      {" javascript:x", true},
      {"\x01\x1F javascript:x", true},
      {"\0javascript:x"s, true},
      {"javascript:x \x01", true},
      {"java\tscript:x", true},
      {"java\nscript:x", true},
      {"java\rscript:x", true},
      {"\r\n\tjav\ta\nscr\ripT\t:x", true},
      // Not the script scheme, nor one WebKit reads as it.
      {"", false},
      {"javascript", false},
      {"javascript x:y", false},
      {"javascripts:x", false},
      {"java\x01script:x", false},
      {"java\0script:x"s, false},
      {"java script:x", false},
      {"\xE3\x80\x80javascript:x", false},  // ideographic space: no URL blank
      {"\xEF\xBD\x8A" "avascript:x", false},  // full-width j
      {"vbscript:x", false},
      {"http://javascript:x", false},
      {"http://javascript://%0Ax", false},
      {"/javascript:x", false},
      {"about:blank", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("text \"" + Escaped(c.text) + "\"");
    EXPECT_EQ(text::RunsScript(c.text), c.runs);
  }
}

}  // namespace
}  // namespace tarvenna
