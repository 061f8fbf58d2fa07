#pragma once
// A status bar that, in single-text mode, shows one text across its whole
// width. The bar's panels are never shown: it shows nothing outside that
// mode.
//
// It has a window of its own, so that it lies over the bottom of the page
// wherever a short window brings the two together.

#include <string>

#include "toolkit/own_window.h"

namespace tarvenna::toolkit {

class StatusBar final : public OwnWindow {
 public:
  StatusBar();

  bool SingleText() const { return single_text_; }
  void SetSingleText(bool single);

  const std::string& Text() const { return text_; }
  void SetText(const std::string& text);

 private:
  bool single_text_ = false;
  std::string text_;
  GtkWidget* label_;  // inside the bar's face, which the window holds
};

}  // namespace tarvenna::toolkit
