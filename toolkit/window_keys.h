#pragma once
// Keys of a whole window: each acts wherever the keyboard focus is in the
// window, before the control that has the focus, or the page, sees the key,
// so that neither can keep it for itself. While an input method is
// composing text in the focused control, every key is the input method's,
// these too: they go on to the control as any other key does.

#include <functional>
#include <initializer_list>

#include "toolkit/top_window.h"

namespace tarvenna::toolkit {

// keys in GTK's accelerator form ("<Control>l", "<Alt>d", "F6"); act runs
// on any of them. composing_elsewhere tells whether an input method is
// composing in a control that composes its own way (the page); the
// window's text fields the toolkit watches itself. Both live as long as
// the window.
void ActOnWindowKeys(TopWindow& window, std::initializer_list<const char*> keys,
                     std::function<bool()> composing_elsewhere, std::function<void()> act);
// The same for keys that are the window's only at times: act tells whether
// it used the key; one it did not use goes on as any other key does.
void ActOnWindowKeysWhen(TopWindow& window, std::initializer_list<const char*> keys,
                         std::function<bool()> composing_elsewhere, std::function<bool()> act);

}  // namespace tarvenna::toolkit
