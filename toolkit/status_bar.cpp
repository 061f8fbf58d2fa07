#include "toolkit/status_bar.h"

#include <gtk/gtk.h>

#include "toolkit/simplified_chinese.h"
#include "toolkit/style.h"

namespace tarvenna::toolkit {

// The face is the bar's background and border; the label its text.
StatusBar::StatusBar() : OwnWindow(gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0)), label_(gtk_label_new(nullptr)) {
  GtkWidget* face = gtk_bin_get_child(GTK_BIN(widget()));
  AddStyleClass(face, kStatusBarClass);
  gtk_label_set_xalign(GTK_LABEL(label_), 0.0f);
  gtk_label_set_ellipsize(GTK_LABEL(label_), PANGO_ELLIPSIZE_END);
  gtk_label_set_single_line_mode(GTK_LABEL(label_), TRUE);
  MarkSimplifiedChinese(GTK_LABEL(label_));
  gtk_box_pack_start(GTK_BOX(face), label_, TRUE, TRUE, 0);
  gtk_widget_set_no_show_all(label_, TRUE);
  atk_object_set_role(gtk_widget_get_accessible(widget()), ATK_ROLE_STATUSBAR);
}

void StatusBar::SetSingleText(bool single) {
  single_text_ = single;
  gtk_widget_set_visible(label_, single);
}

void StatusBar::SetText(const std::string& text) {
  text_ = text;
  gtk_label_set_text(GTK_LABEL(label_), text.c_str());
  // A screen reader names the bar by what it says.
  SetAccessibleName(text.c_str());
}

}  // namespace tarvenna::toolkit
