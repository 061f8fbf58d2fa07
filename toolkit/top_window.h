#pragma once
// A top-level window with a caption and an icon, built hidden and shown
// maximised. Closed by the user, it goes: the object and everything it
// owns are freed once GTK is done with the close, and nobody else holds
// it.

#include <string>

#include "base/g_connection.h"
#include "toolkit/control.h"

typedef union _GdkEvent GdkEvent;

namespace tarvenna::toolkit {

class TopWindow : public Control {
 public:
  TopWindow(const TopWindow&) = delete;
  TopWindow& operator=(const TopWindow&) = delete;

  void SetCaption(const std::string& caption);
  std::string Caption() const;
  // icon: a bundled picture's resource path.
  void SetIcon(const char* icon);
  // The client area's size when the window is not maximised.
  void SetRestoredSize(int width, int height);
  // It will be shown maximised.
  void Maximize();
  // The control that fills it.
  void SetContent(Control& content);
  // Shows it; the program runs until the last shown window has gone.
  void Present();
  // Closes it, as the user would.
  void Close();
  // It gives back the whole screen it took.
  void LeaveFullscreen();

  // The window a GTK window is, or null.
  static TopWindow* Of(GtkWidget* window);

 protected:
  TopWindow();
  ~TopWindow() override;

 private:
  static gboolean CloseAsked(GtkWidget* window, GdkEvent* event, gpointer self);
  static void Hidden(GtkWidget* window, gpointer self);

  base::SignalConnection close_asked_, hidden_;
  base::MainLoopCallback going_;
};

}  // namespace tarvenna::toolkit
