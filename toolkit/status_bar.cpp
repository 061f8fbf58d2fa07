#include "toolkit/status_bar.h"

#include <atkmm/object.h>

#include "toolkit/style.h"

namespace tarvenna::toolkit {

StatusBar::StatusBar() : row_(Gtk::ORIENTATION_HORIZONTAL) {
  row_.get_style_context()->add_class(kStatusBarClass);
  for (Gtk::Label* label : {&panel_label_, &single_label_}) {
    label->set_xalign(0.0f);
    label->set_ellipsize(Pango::ELLIPSIZE_END);
    label->set_single_line_mode(true);
  }
  panel_.add(panel_label_);
  row_.pack_start(panel_, Gtk::PACK_SHRINK);
  row_.pack_start(single_label_, Gtk::PACK_EXPAND_WIDGET);
  add(row_);
  row_.show();
  panel_.show_all();
  single_label_.set_no_show_all(true);
  panel_.set_no_show_all(true);
  get_accessible()->set_role(Atk::ROLE_STATUSBAR);
}

void StatusBar::SetSingleText(bool single) {
  single_text_ = single;
  panel_.set_visible(!single);
  single_label_.set_visible(single);
}

void StatusBar::SetText(const Glib::ustring& text) {
  text_ = text;
  single_label_.set_text(text);
  // A screen reader names the bar by what it says.
  get_accessible()->set_name(text);
}

}  // namespace tarvenna::toolkit
