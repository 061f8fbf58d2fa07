#pragma once
// What Enter in the address box does, over anything shaped like the box
// (Text, SetText, ListCount, List, AddItem, with Glib::ustring texts), so
// the same steps run in the window and in the fuzzer that checks them
// against every kind of input.

#include <string>

#include <glibmm/ustring.h>

#include "window/address_rules.h"

namespace tarvenna::window {

// Completes the text, opens it and remembers it. Each step reads the box
// anew. The list is searched exactly, byte for byte, and stops at the
// first equal entry; a new entry goes at the end. (Glib::ustring's own ==
// collates: it takes a full-width letter, a composed and a decomposed
// accent, or a ligature and its letters for the same text.)
template <typename Box, typename Open>
void EnterAddress(Box& box, Open&& open) {
  const Glib::ustring typed = box.Text();
  const std::string completed = CompleteAddress(typed.raw());
  if (completed != typed.raw()) box.SetText(completed);

  open(box.Text());

  const auto count = box.ListCount();
  for (decltype(box.ListCount()) i = 0; i < count; ++i)
    if (box.List(i).raw() == box.Text().raw()) return;
  box.AddItem(box.Text());
}

}  // namespace tarvenna::window
