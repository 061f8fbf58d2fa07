#pragma once
// What a page's behaviours (its keys, dialogs, notices, find field...) get
// from the component that shows the page: the view, the box over it, what
// the user sees of the page and what the window does around it, and the
// user's commands as the tool bar gives them. They see nothing else of the
// window, and nothing of the component itself.

#include <functional>

#include "base/signal.h"
#include "toolkit/placement.h"

typedef struct _GdkEventKey GdkEventKey;
typedef struct _GtkOverlay GtkOverlay;
typedef struct _GtkWindow GtkWindow;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

class PageHost {
 public:
  virtual ~PageHost() = default;

  virtual WebKitWebView* View() = 0;
  // The box the page lies in, for what is shown over it.
  virtual GtkOverlay* Overlay() const = 0;
  // What the user sees of the page, in the page's coordinates.
  virtual const toolkit::VisiblePart& Visible() const = 0;
  // The window, as the parent of the page's dialogs; null while the page
  // is in none.
  virtual GtkWindow* DialogParent() const = 0;

  // The user's commands, as the tool bar's buttons give them; going back
  // or forward where there is nothing to go to does nothing.
  virtual void Back() = 0;
  virtual void Forward() = 0;
  virtual void Reload() = 0;
  virtual void StopLoading() = 0;
  // The user opens a link in a new window: that window's view, to load the
  // link in, or null when none was given.
  virtual WebKitWebView* OpenWindow() = 0;

  // What the user sees of the page has changed; told before the page is
  // laid out again, so whatever is placed from it is placed anew.
  base::Signal<void()> VisibleChanged;
  // The window has taken the whole screen (true), or given it back.
  base::Signal<void(bool fullscreen)> FullscreenChanged;
  // Asked before the window moves its focus: true holds the move.
  std::function<bool()> hold_focus_move;
  // Asked before the window hands a key to what has the focus: true has
  // taken it.
  std::function<bool(GdkEventKey* key)> take_key;

  // The host of a view, or of the box a view lies in; or null.
  static PageHost* Of(WebKitWebView* view);
  static PageHost* Of(GtkOverlay* page);

 protected:
  // The view's host is this one from now on, until Unhost.
  void Host(WebKitWebView* view);
  // The view, which may outlive its host, has none any more.
  static void Unhost(WebKitWebView* view);
};

}  // namespace tarvenna::engine::page
