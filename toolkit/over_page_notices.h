#pragma once
// Notices the component shows over its page, one under another (how each
// download goes): each a line framed as the labels over the page are, of
// a text, a detail and a button at its end. The pointer and its clicks go
// through them to the page, but for their buttons.

typedef struct _GtkBox GtkBox;
typedef struct _GtkButton GtkButton;
typedef struct _GtkLabel GtkLabel;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

// A new column for notices over page, which owns it, named name; on
// screen while it holds a line.
GtkBox* AddNoticesOverPage(GtkOverlay* page, const char* name);

struct NoticeLine {
  GtkWidget* line;    // the column holds it; destroying it takes it away
  GtkLabel* text;     // shortened in the middle to the room there is
  GtkLabel* detail;   // never shortened
  GtkButton* button;  // hidden until shown
};

// A new line at the end of notices, named name, its button saying
// button_text.
NoticeLine AddNoticeLine(GtkBox* notices, const char* name, const char* button_text);

}  // namespace tarvenna::toolkit
