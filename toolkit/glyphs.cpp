/*
 * Lays texts out with Pango, without drawing them, and counts the characters no font supplies.
 */
#include "toolkit/glyphs.h"

#include <gtk/gtk.h>

#include "toolkit/simplified_chinese.h"

namespace tarvenna::toolkit {

bool HaveGlyphs(const std::vector<const char*>& texts) {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  gchar* font_name = nullptr;
  // Without default settings font_name stays null: Sans stands in, and g_free accepts null.
  if (GtkSettings* settings = gtk_settings_get_default()) g_object_get(settings, "gtk-font-name", &font_name, nullptr);
  PangoFontDescription* font = pango_font_description_from_string(font_name ? font_name : "Sans");
  g_free(font_name);
  pango_context_set_font_description(context, font);
  pango_font_description_free(font);
  PangoLayout* layout = pango_layout_new(context);
  MarkSimplifiedChinese(layout);
  bool all = true;
  for (const char* text : texts) {
    pango_layout_set_text(layout, text, -1);
    // After one text fails, && skips counting for the rest; with no texts the answer is true.
    all = all && pango_layout_get_unknown_glyphs_count(layout) == 0;
  }
  g_object_unref(layout);
  g_object_unref(context);
  return all;
}

}  // namespace tarvenna::toolkit
