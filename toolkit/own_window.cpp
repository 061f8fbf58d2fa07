#include "toolkit/own_window.h"

// Last: the X headers define names the C++ bindings use.
#include <gdk/gdkx.h>

namespace tarvenna::toolkit {

OwnWindow::OwnWindow() { set_visible_window(true); }

void OwnWindow::on_realize() {
  Gtk::EventBox::on_realize();
  if (GDK_IS_X11_DISPLAY(get_display()->gobj())) get_window()->ensure_native();
}

}  // namespace tarvenna::toolkit
