#pragma once
// A status bar with panels, or, in single-text mode, one text across its
// whole width. Made with one empty panel.
//
// It has a window of its own, so that it lies over the bottom of the page
// wherever a short window brings the two together.

#include <glibmm/ustring.h>
#include <gtkmm/box.h>
#include <gtkmm/frame.h>
#include <gtkmm/label.h>

#include "toolkit/own_window.h"

namespace tarvenna::toolkit {

class StatusBar final : public OwnWindow {
 public:
  StatusBar();

  bool SingleText() const { return single_text_; }
  void SetSingleText(bool single);

  const Glib::ustring& Text() const { return text_; }
  void SetText(const Glib::ustring& text);

 private:
  bool single_text_ = false;
  Glib::ustring text_;
  Gtk::Box row_;
  Gtk::Frame panel_;
  Gtk::Label panel_label_;
  Gtk::Label single_label_;
};

}  // namespace tarvenna::toolkit
