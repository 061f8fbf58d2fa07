// Feeds Enter in the address box every kind of text and remembered list,
// and checks what must always hold: the box ends with the completed text,
// exactly that text is opened, it is never a script, and the list only
// ever gains that text at its end, once, unless an entry holds exactly
// the same bytes.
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Box box;
  for (std::size_t line; (line = input.find('\n')) != std::string_view::npos; input.remove_prefix(line + 1))
    box.list.emplace_back(std::string(input.substr(0, line)));
  box.text = std::string(input);

  const std::vector<std::string> before = box.list;
  const std::string completed = tarvenna::text::CompleteAddress(box.text);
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
