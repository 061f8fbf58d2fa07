#include "toolkit/simplified_chinese.h"

#include <gtk/gtk.h>

namespace tarvenna::toolkit {
namespace {

constexpr const char* kLanguage = "zh-cn";

// A new list that marks a whole text as Simplified Chinese.
PangoAttrList* Attributes() {
  PangoAttrList* attributes = pango_attr_list_new();
  pango_attr_list_insert(attributes, pango_attr_language_new(pango_language_from_string(kLanguage)));
  return attributes;
}

}  // namespace

void MarkSimplifiedChinese(GtkLabel* label) {
  PangoAttrList* attributes = Attributes();
  gtk_label_set_attributes(label, attributes);
  pango_attr_list_unref(attributes);
}

void MarkSimplifiedChinese(GtkEntry* entry) {
  PangoAttrList* attributes = Attributes();
  gtk_entry_set_attributes(entry, attributes);
  pango_attr_list_unref(attributes);
}

void MarkSimplifiedChinese(PangoLayout* layout) {
  PangoAttrList* attributes = Attributes();
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
}

// By its attributes, not its language: GTK 3 frees the language it is
// given as if it were an object, and crashes.
void MarkSimplifiedChinese(GtkCellRendererText* cell) {
  PangoAttrList* attributes = Attributes();
  g_object_set(cell, "attributes", attributes, nullptr);
  pango_attr_list_unref(attributes);
}

}  // namespace tarvenna::toolkit
