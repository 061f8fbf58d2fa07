#include "toolkit/over_page_notices.h"

#include <gtk/gtk.h>

#include "toolkit/over_page_label.h"
#include "toolkit/own_window.h"
#include "toolkit/simplified_chinese.h"
#include "toolkit/style_sheet.h"

namespace tarvenna::toolkit {
namespace {

// A button no taller than the line's text, so that a line with one is as
// high as one without.
constexpr const char* kSheet = R"css(
.tarvenna-notice-button { padding: 0 6px; min-height: 0; }
.tarvenna-notice-detail { padding: 0 6px; }
)css";

const StyleSheet& Sheet() {
  static const StyleSheet sheet(kSheet);
  return sheet;
}

// The column is on screen while it has a line to show.
void Recount(GtkContainer* notices) {
  GList* lines = gtk_container_get_children(notices);
  gtk_widget_set_visible(GTK_WIDGET(notices), lines != nullptr);
  g_list_free(lines);
}

GtkLabel* NewLabel(bool shortened) {
  GtkWidget* label = gtk_label_new(nullptr);
  gtk_label_set_single_line_mode(GTK_LABEL(label), TRUE);
  if (shortened) gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  MarkSimplifiedChinese(GTK_LABEL(label));
  gtk_widget_show(label);
  return GTK_LABEL(label);
}

}  // namespace

GtkBox* AddNoticesOverPage(GtkOverlay* page, const char* name) {
  GtkWidget* notices = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(notices, name);
  gtk_widget_set_no_show_all(notices, TRUE);
  g_signal_connect_after(notices, "add", G_CALLBACK(+[](GtkContainer* c, GtkWidget*, gpointer) { Recount(c); }),
                         nullptr);
  g_signal_connect_after(notices, "remove",
                         G_CALLBACK(+[](GtkContainer* c, GtkWidget*, gpointer) { Recount(c); }), nullptr);
  // In a window of its own over the page's, as the labels over the page.
  KeepOwnXWindow(notices);
  PassInputThroughButButtons(notices);
  gtk_overlay_add_overlay(page, notices);
  return GTK_BOX(notices);
}

NoticeLine AddNoticeLine(GtkBox* notices, const char* name, const char* button_text) {
  NoticeLine made{};
  made.line = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(made.line, name);
  gtk_widget_set_halign(made.line, GTK_ALIGN_CENTER);
  FrameAsOverPage(made.line);
  made.text = NewLabel(true);
  made.detail = NewLabel(false);
  Sheet().ApplyTo(GTK_WIDGET(made.detail));
  gtk_style_context_add_class(gtk_widget_get_style_context(GTK_WIDGET(made.detail)), "tarvenna-notice-detail");
  GtkWidget* button = gtk_button_new_with_label(button_text);
  MarkSimplifiedChinese(GTK_LABEL(gtk_bin_get_child(GTK_BIN(button))));
  Sheet().ApplyTo(button);
  gtk_style_context_add_class(gtk_widget_get_style_context(button), "tarvenna-notice-button");
  // A click on it leaves the keyboard where it was, in the page.
  gtk_widget_set_focus_on_click(button, FALSE);
  made.button = GTK_BUTTON(button);
  gtk_box_pack_start(GTK_BOX(made.line), GTK_WIDGET(made.text), TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(made.line), GTK_WIDGET(made.detail), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(made.line), button, FALSE, FALSE, 0);
  gtk_widget_show(made.line);
  gtk_container_add(GTK_CONTAINER(notices), made.line);
  return made;
}

}  // namespace tarvenna::toolkit
