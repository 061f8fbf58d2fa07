#pragma once
// What Enter in the address box does, over anything shaped like the box
// (Text, SetText, ListCount, List, AddItem, with UTF-8 std::string texts),
// so the same steps run in the window and in the fuzzer that checks them
// against every kind of input.

#include <string>

#include "text/address.h"

namespace tarvenna::window {

// Completes the text, opens it and remembers it. Each step reads the box
// anew. The list is searched exactly, byte for byte (no collation: a
// full-width letter, a composed and a decomposed accent, a ligature and its
// letters are all different texts), and stops at the first equal entry; a
// new entry goes at the end.
template <typename Box, typename Open>
void EnterAddress(Box& box, Open&& open) {
  const std::string typed = box.Text();
  const std::string completed = text::CompleteAddress(typed);
  if (completed != typed) box.SetText(completed);

  open(box.Text());

  const auto count = box.ListCount();
  for (decltype(box.ListCount()) i = 0; i < count; ++i)
    if (box.List(i) == box.Text()) return;
  box.AddItem(box.Text());
}

}  // namespace tarvenna::window
