#include "toolkit/status_bar.h"

#include <atkmm/object.h>

#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

StatusBar::StatusBar() {
  face_.get_style_context()->add_class(kStatusBarClass);
  label_.set_xalign(0.0f);
  label_.set_ellipsize(Pango::ELLIPSIZE_END);
  label_.set_single_line_mode(true);
  MarkSimplifiedChinese(label_.gobj());
  face_.pack_start(label_, Gtk::PACK_EXPAND_WIDGET);
  add(face_);
  face_.show();
  label_.set_no_show_all(true);
  get_accessible()->set_role(Atk::ROLE_STATUSBAR);
}

void StatusBar::SetSingleText(bool single) {
  single_text_ = single;
  label_.set_visible(single);
}

void StatusBar::SetText(const Glib::ustring& text) {
  text_ = text;
  label_.set_text(text);
  // A screen reader names the bar by what it says.
  get_accessible()->set_name(text);
}

}  // namespace tarvenna::toolkit
