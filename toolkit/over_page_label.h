#pragma once
// A line of text the component shows over its page (where a link goes,
// how a download ended): small, framed in the desktop theme's colours,
// hidden until shown, and never in the way: the pointer and its clicks go
// through it to the page, as if it were not there.

typedef struct _GtkLabel GtkLabel;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

// A new hidden label over page, which owns it, named name (as widgets
// are, for the desktop's accessibility tools and GTK's inspector). The
// window's show_all() leaves it hidden; gtk_widget_show() shows it. Long
// texts are shortened in the middle to the width it is given.
GtkLabel* AddLabelOverPage(GtkOverlay* page, const char* name);

// Frames widget as these labels are framed.
void FrameAsOverPage(GtkWidget* widget);

}  // namespace tarvenna::toolkit
