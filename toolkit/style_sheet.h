#pragma once
// A style sheet of the program's own, read once and kept for the process:
// for the whole screen (the window's controls), or for the widgets it is
// applied to alone (what is shown over pages), so that nothing else is
// touched by it. A sheet GTK cannot read is a fault of the program's, and
// fails as one.

#include "base/g_ref.h"

typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

class StyleSheet {
 public:
  // Throws std::runtime_error with GTK's word on the sheet when it cannot
  // be read.
  explicit StyleSheet(const char* css);
  StyleSheet(const StyleSheet&) = delete;
  StyleSheet& operator=(const StyleSheet&) = delete;

  void ApplyTo(GtkWidget* widget) const;
  // To every widget on the display's screen. Needs a display.
  void ApplyToScreen() const;

 private:
  base::GRef<GtkCssProvider> provider_;
};

}  // namespace tarvenna::toolkit
