#pragma once
// The browser's own texts are Simplified Chinese, and say so to Pango:
// fontconfig then draws them in the Simplified-Chinese face whatever the
// desktop's language (in C.UTF-8 it took the Japanese one, whose
// punctuation and some of whose characters differ).
//
// The language goes with the text, as an attribute: GTK keeps a label's,
// an entry's and a layout's attributes through every change of style,
// while the language of a widget's Pango context goes back to the
// desktop's as soon as the widget moves into another container.

typedef struct _GtkCellRendererText GtkCellRendererText;
typedef struct _GtkEntry GtkEntry;
typedef struct _GtkLabel GtkLabel;
typedef struct _PangoLayout PangoLayout;

namespace tarvenna::toolkit {

void MarkSimplifiedChinese(GtkLabel* label);
void MarkSimplifiedChinese(GtkEntry* entry);
void MarkSimplifiedChinese(PangoLayout* layout);
void MarkSimplifiedChinese(GtkCellRendererText* cell);

}  // namespace tarvenna::toolkit
