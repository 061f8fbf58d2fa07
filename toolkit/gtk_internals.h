#pragma once
// What GTK 3 gives no public way to do, each in this one place. Checked
// against GTK 3.24.38 (Debian 12) and 3.24.49 (Debian 13); the tests in
// tests/toolkit/gtk_internals_test.cpp fail when GTK changes under them.

typedef struct _GSettings GSettings;
typedef struct _GtkNativeDialog GtkNativeDialog;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace tarvenna::toolkit {

// GTK's file chooser remembers what the user did in it (its folder, size
// and sorting) in the desktop's settings store, dconf, on disk, and the
// browser keeps nothing. GTK makes the chooser's settings object on first
// use and keeps it on the screen's GtkSettings under the key
// "-gtk-file-chooser-settings" (gtkfilechooserutils.c); one made here
// first, in memory, is the one it takes. Only the chooser's: every other
// setting of the desktop is read as it is. Needs a display; once is
// enough. Also keeps GTK from dropping old entries of the desktop's list of
// recent files as it writes it out.
void KeepFileChooserStateInMemory();

// The chooser's settings object made by KeepFileChooserStateInMemory, or
// null.
GSettings* FileChooserSettings();

// The dialog GTK shows for a native file chooser (GtkFileChooserNative
// gives it to nobody): the newest visible file chooser dialog for parent,
// found among the top-level windows; null when there is none. Only while
// it is shown.
GtkWidget* DialogOfNativeChooser(GtkWindow* parent);

// Whether a file chooser dialog is still reading the folder it shows: its
// list of files (the tree view inside it) gets its model once the folder
// is read. A dialog without such a list is read.
bool ChooserStillReading(GtkWidget* dialog);

// Lets go of chooser once its dialog has read its folder, or a few seconds
// on at most: GTK's chooser closed while it still reads (a quick Cancel)
// reads on into the list it has already torn down, and warns. dialog is
// its dialog as DialogOfNativeChooser found it, or null.
void LetGoOfChooserOnceRead(GtkNativeDialog* chooser, GtkWidget* dialog);

}  // namespace tarvenna::toolkit
