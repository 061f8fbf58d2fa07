// Feeds Enter in the address box every kind of text and remembered list,
// and checks what must always hold: the box ends with the text the rule
// below makes of what was typed, exactly that text is opened, it is never
// a script, and the list only ever gains that text at its end, once,
// unless an entry holds exactly the same bytes.
//
// The rule is written out here on its own, in the plainest terms, and not
// asked of the address code: white space before the text goes (the
// characters are listed one by one), white space after it stays, and a
// text that does not begin with one of the kept schemes, in any letter
// case, gets "http://" in front.
//
// The box holds its texts as UTF-8 std::string, as the window's does, so
// that Enter meets the same text type here, and its comparison of texts is
// the window's own.
//
// Input: entries of the list before, one per line; the last line is the
// text in the box.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "text/address.h"
#include "window/address_entry.h"

namespace {

struct Box {
  static constexpr std::int16_t kMaxEntries = 32767;
  std::string text;
  std::vector<std::string> list;

  std::string Text() const { return text; }
  void SetText(const std::string& t) { text = t; }
  std::int16_t ListCount() const { return static_cast<std::int16_t>(list.size()); }
  std::string List(std::int16_t i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= list.size()) std::abort();
    return list[static_cast<std::size_t>(i)];
  }
  void AddItem(const std::string& t) {
    if (list.size() < kMaxEntries) list.push_back(t);
  }
};

void Check(bool holds) {
  if (!holds) std::abort();
}

// Every character Unicode counts as a space or a separator of lines or
// paragraphs, and the ASCII tab, line feed, form feed and carriage return,
// in UTF-8.
constexpr std::string_view kWhiteSpace[] = {
    "\t", "\n", "\f", "\r", " ",
    "\u00A0", "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006",
    "\u2007", "\u2008", "\u2009", "\u200A", "\u2028", "\u2029", "\u202F", "\u205F", "\u3000",
};

constexpr std::string_view kKeptSchemes[] = {"http://", "https://", "file://", "tarvenna://", "about:"};

char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool BeginsWithAnyCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (AsciiLower(text[i]) != prefix[i]) return false;
  return true;
}

std::string Completed(std::string_view typed) {
  for (bool dropped = true; dropped;) {
    dropped = false;
    for (std::string_view space : kWhiteSpace)
      if (typed.substr(0, space.size()) == space) {
        typed.remove_prefix(space.size());
        dropped = true;
        break;
      }
  }
  for (std::string_view scheme : kKeptSchemes)
    if (BeginsWithAnyCase(typed, scheme)) return std::string(typed);
  return "http://" + std::string(typed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Box box;
  for (std::size_t line; (line = input.find('\n')) != std::string_view::npos; input.remove_prefix(line + 1))
    box.list.emplace_back(std::string(input.substr(0, line)));
  box.text = std::string(input);

  const std::vector<std::string> before = box.list;
  const std::string completed = Completed(box.text);
  std::vector<std::string> opened;
  tarvenna::window::EnterAddress(box, [&](const std::string& address) { opened.push_back(address); });

  Check(box.text == completed);
  Check(opened.size() == 1 && opened[0] == completed);
  Check(tarvenna::text::IsCompleteAddress(completed));
  Check(!tarvenna::text::RunsScript(completed));
  Check(tarvenna::text::CompleteAddress(completed) == completed);
  Check(tarvenna::text::LoadableAddress(completed) == completed);

  const std::vector<std::string>& after = box.list;
  if (std::find(before.begin(), before.end(), completed) != before.end()) {
    Check(after == before);
  } else {
    Check(after.size() == before.size() + 1);
    Check(std::equal(before.begin(), before.end(), after.begin()));
    Check(after.back() == completed);
  }
  return 0;
}
