#pragma once
// A control: one GTK widget, owned by a C++ object of ours that gives it
// its behaviour. The widget goes with its control: taken out of whatever
// holds it, and freed unless someone else still holds a reference.

#include "base/g_ref.h"
#include "toolkit/units.h"

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::toolkit {

class Control {
 public:
  // Takes widget over, floating or not.
  explicit Control(GtkWidget* widget);
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  GtkWidget* widget() const { return widget_.get(); }

  // Its name, as GTK's inspector and the desktop's accessibility tools see
  // it; the window names its controls after its table.
  void SetName(const char* name);
  // The name a screen reader reads for it.
  void SetAccessibleName(const char* name);
  bool Visible() const;
  // It and every control inside it come into sight, but those that keep
  // themselves hidden.
  void ShowAll();

 private:
  base::GRef<GtkWidget> widget_;
};

}  // namespace tarvenna::toolkit
