#include "toolkit/over_page_label.h"

#include <gtk/gtk.h>

#include "toolkit/own_window.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style_sheet.h"

namespace tarvenna::toolkit {
namespace {

// The status line's colours and border, as the desktop's theme has them.
constexpr const char* kSheet = R"css(
.tarvenna-over-page {
  background-color: @theme_bg_color; color: @theme_fg_color;
  border: 1px solid @borders; padding: 1px 5px;
}
)css";

const StyleSheet& Sheet() {
  static const StyleSheet sheet(kSheet);
  return sheet;
}

}  // namespace

void FrameAsOverPage(GtkWidget* widget) {
  Sheet().ApplyTo(widget);
  gtk_style_context_add_class(gtk_widget_get_style_context(widget), "tarvenna-over-page");
}

GtkLabel* AddLabelOverPage(GtkOverlay* page, const char* name) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_name(label, name);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  MarkSimplifiedChinese(GTK_LABEL(label));
  FrameAsOverPage(label);
  gtk_widget_set_no_show_all(label, TRUE);
  // The label lies in a window of its own that GtkOverlay makes for it. On
  // X the page may have an X window of its own (see page_paint.cpp), which
  // the X server draws over anything GTK draws into the window beneath:
  // the label's window is an X window too, above the page's.
  KeepOwnXWindow(label);
  // The pointer stays on the page: a link under the label stays hovered
  // and can be clicked.
  PassInputThrough(label);
  gtk_overlay_add_overlay(page, label);
  gtk_overlay_set_overlay_pass_through(page, label, TRUE);
  return GTK_LABEL(label);
}

}  // namespace tarvenna::toolkit
