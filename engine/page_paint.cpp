#include "engine/page_paint.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace tarvenna::engine {
namespace {

// Whether a paint covers less than the whole page.
bool PaintsPart(GtkWidget* view, cairo_t* cr) {
  GdkRectangle clip;
  if (!gdk_cairo_get_clip_rectangle(cr, &clip)) return false;
  return clip.x != 0 || clip.y != 0 || clip.width != gtk_widget_get_allocated_width(view) ||
         clip.height != gtk_widget_get_allocated_height(view);
}

// Compositing, WebKit paints a page it gets in shared memory (no GPU
// device) mirrored within the clip it is given: it fills only the rows
// that mirror the clip about the page's middle. The part of a page that a
// closing menu uncovered stayed blank, and so did a page cut off by a
// restored window. A paint of less than the whole page goes through a
// copy of all of it. Without compositing it paints what it is asked.
gboolean DrawComposited(GtkWidget* view, cairo_t* cr, gpointer) {
  if (!PaintsPart(view, cr)) return FALSE;
  const int width = gtk_widget_get_allocated_width(view);
  const int height = gtk_widget_get_allocated_height(view);
  const int scale = gtk_widget_get_scale_factor(view);
  cairo_surface_t* page = gdk_window_create_similar_image_surface(gtk_widget_get_window(view), CAIRO_FORMAT_ARGB32,
                                                                  width * scale, height * scale, scale);
  cairo_t* whole = cairo_create(page);
  // Drawn whole, this paint passes here without a copy.
  gtk_widget_draw(view, whole);
  cairo_destroy(whole);
  cairo_set_source_surface(cr, page, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(page);
  return TRUE;
}

// Without compositing, a paint of part of the page can be the moment
// WebKit takes in its first picture of a new page. It then asks GTK to
// show all of it while GTK is still painting, and that request is lost:
// the page stayed blank until something covered and uncovered it (when
// the window was resized as a page arrived, say). So a paint of part of
// the page is followed, once, by a paint of all of it.
gboolean DrawWithoutCompositing(GtkWidget* view, cairo_t* cr, gpointer) {
  static const GQuark queued = g_quark_from_static_string("tarvenna-whole-page-paint");
  if (g_object_get_qdata(G_OBJECT(view), queued)) {
    g_object_set_qdata(G_OBJECT(view), queued, nullptr);
  } else if (PaintsPart(view, cr)) {
    g_object_set_qdata(G_OBJECT(view), queued, GINT_TO_POINTER(TRUE));
    auto paint_all = [](gpointer page) -> gboolean {
      gtk_widget_queue_draw(GTK_WIDGET(page));
      return G_SOURCE_REMOVE;
    };
    g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, paint_all, g_object_ref(view), g_object_unref);
  }
  return FALSE;
}

// Without compositing, WebKit copies its picture of the page into GTK's
// drawing with cairo's SOURCE operator. Once the page has an X window of
// its own, cairo keeps such a copy aside until the surface is flushed, and
// GTK puts that window on the screen without flushing it: the screen went
// on showing the page drawn before, and the pages after it loaded unseen
// (resizing the window brought one through). The page gets its X window,
// for good, as soon as GTK's X input method (its default for typing in
// Chinese, Japanese, Korean and Thai locales when no other is set) or a
// page that takes the pointer asks for it. Flushing once WebKit has
// painted shows each paint.
gboolean CompletePaintWithoutCompositing(GtkWidget*, cairo_t* cr, gpointer) {
  cairo_surface_flush(cairo_get_group_target(cr));
  return FALSE;
}

}  // namespace

void PaintPagesWhole(WebKitWebView* view, bool composited) {
  if (composited) {
    g_signal_connect(view, "draw", G_CALLBACK(DrawComposited), nullptr);
    return;
  }
  g_signal_connect(view, "draw", G_CALLBACK(DrawWithoutCompositing), nullptr);
  g_signal_connect_after(view, "draw", G_CALLBACK(CompletePaintWithoutCompositing), nullptr);
}

}  // namespace tarvenna::engine
