#include "engine/over_page_label.h"

#include <gtk/gtk.h>

#include "engine/style_sheet.h"
#include "engine/visible_page.h"
#include "toolkit/simplified_chinese.h"

// Last: the X headers define names that GTK's own use.
#include <gdk/gdkx.h>

namespace tarvenna::engine {
namespace {

// The status line's colours and border, as the desktop's theme has them.
constexpr const char* kSheet = R"css(
label.tarvenna-over-page {
  background-color: @theme_bg_color; color: @theme_fg_color;
  border: 1px solid @borders; padding: 1px 5px;
}
)css";

const StyleSheet& Sheet() {
  static const StyleSheet sheet(kSheet);
  return sheet;
}

// The label lies in a window of its own that GtkOverlay makes for it. On
// X the page may have an X window of its own (see page_paint.cpp), which
// the X server draws over anything GTK draws into the window beneath:
// the label's window is an X window too, above the page's.
void Realized(GtkWidget* label, gpointer) {
  GdkWindow* window = gtk_widget_get_window(label);
  if (window && GDK_IS_X11_DISPLAY(gtk_widget_get_display(label))) gdk_window_ensure_native(window);
}

// A window that takes no input leaves the pointer on the page: a link
// under the label stays hovered and can be clicked. Set as the label comes
// on screen: GTK sets the input shape of the window anew as it realizes
// the label.
void Mapped(GtkWidget* label, gpointer) {
  GdkWindow* window = gtk_widget_get_window(label);
  if (!window) return;
  cairo_region_t* nothing = cairo_region_create();
  gdk_window_input_shape_combine_region(window, nothing, 0, 0);
  cairo_region_destroy(nothing);
}

}  // namespace

GtkLabel* AddLabelOverPage(GtkOverlay* page, const char* name) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_widget_set_name(label, name);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  toolkit::MarkSimplifiedChinese(GTK_LABEL(label));
  Sheet().ApplyTo(label);
  GtkStyleContext* style = gtk_widget_get_style_context(label);
  gtk_style_context_add_class(style, "tarvenna-over-page");
  gtk_widget_set_no_show_all(label, TRUE);
  g_signal_connect_after(label, "realize", G_CALLBACK(Realized), nullptr);
  g_signal_connect(label, "map", G_CALLBACK(Mapped), nullptr);
  gtk_overlay_add_overlay(page, label);
  gtk_overlay_set_overlay_pass_through(page, label, TRUE);
  PlaceAgainAfterTheWindow(page);
  return GTK_LABEL(label);
}

}  // namespace tarvenna::engine
