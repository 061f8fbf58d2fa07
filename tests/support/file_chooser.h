#pragma once
// GTK's save chooser, as the tests find and wait for it.

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::testing {

// The save chooser on the screen, or null.
GtkWidget* OpenChooser();

// Whether the chooser has read the folder it shows. One closed before that
// warns later, from the reading it left behind; a test waits for this first.
bool HasReadItsFolder(GtkWidget* chooser);

}  // namespace tarvenna::testing
