#pragma once
// What a control on the window's surface learns of its place there: the
// part of it the user sees, and what the window does around it. The
// surface makes one for a control that asks (the page), and the window
// hands it to whoever owns the control, who then never has to look at
// the window's widgets.

#include <functional>
#include <vector>

#include "base/signal.h"
#include "toolkit/units.h"

typedef struct _GdkEventKey GdkEventKey;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace tarvenna::toolkit {

// In the control's own coordinates.
struct VisiblePart {
  // Inside the window, and above any control lying across the whole of it
  // at its lower part (the status line on a small screen); empty while it
  // is not laid out.
  Rect seen;
  // The window's controls with windows of their own that lie over it.
  std::vector<Rect> covered_by;

  // How wide something at the bottom left of what is seen, height pixels
  // high, can be before it would run under one of those controls.
  int ClearWidthAtBottomLeft(int height) const;

  friend bool operator==(const VisiblePart&, const VisiblePart&) = default;
};

class Placement {
 public:
  explicit Placement(GtkWidget* control) : control_(control) {}
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;

  const VisiblePart& Visible() const { return visible_; }
  // The window, as the parent of the dialogs the control opens; null
  // while it is in none.
  GtkWindow* Window() const;
  // Closes the window the control is in, as the user would; nothing while
  // it is in none.
  void CloseWindow();

  // The part seen has changed. Told while the window lays itself out,
  // before the control itself is laid out, so that what the control
  // places from it is placed in the same pass.
  base::Signal<void()> VisibleChanged;
  // The window has taken the whole screen (true), or given it back.
  base::Signal<void(bool fullscreen)> FullscreenChanged;
  // Asked before the window moves its focus: true holds the move.
  std::function<bool()> hold_focus_move;
  // Asked before the window hands a key to what has the focus: true has
  // taken the key.
  std::function<bool(GdkEventKey* key)> take_key;

  // The surface's: the part seen now.
  void Update(const VisiblePart& visible);

 private:
  GtkWidget* control_;
  VisiblePart visible_;
};

}  // namespace tarvenna::toolkit
