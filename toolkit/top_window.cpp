#include "toolkit/top_window.h"

#include <gtk/gtk.h>

#include "toolkit/pictures.h"

namespace tarvenna::toolkit {
namespace {

GQuark OwnerKey() {
  static const GQuark key = g_quark_from_static_string("tarvenna-top-window");
  return key;
}

}  // namespace

TopWindow::TopWindow() : Control(gtk_window_new(GTK_WINDOW_TOPLEVEL)) {
  g_object_set_qdata(G_OBJECT(widget()), OwnerKey(), this);
  close_asked_ = base::SignalConnection(widget(), "delete-event", G_CALLBACK(CloseAsked), this);
  hidden_ = base::SignalConnection(widget(), "hide", G_CALLBACK(Hidden), this);
}

TopWindow::~TopWindow() {
  g_object_set_qdata(G_OBJECT(widget()), OwnerKey(), nullptr);
  close_asked_.Disconnect();
  hidden_.Disconnect();
  gtk_widget_destroy(widget());
}

TopWindow* TopWindow::Of(GtkWidget* window) {
  return window ? static_cast<TopWindow*>(g_object_get_qdata(G_OBJECT(window), OwnerKey())) : nullptr;
}

void TopWindow::SetCaption(const std::string& caption) { gtk_window_set_title(GTK_WINDOW(widget()), caption.c_str()); }

std::string TopWindow::Caption() const {
  const char* title = gtk_window_get_title(GTK_WINDOW(widget()));
  return title ? title : "";
}

void TopWindow::SetIcon(const char* icon) { gtk_window_set_icon(GTK_WINDOW(widget()), BundledPicture(icon)); }

void TopWindow::SetRestoredSize(int width, int height) {
  gtk_window_set_default_size(GTK_WINDOW(widget()), width, height);
}

void TopWindow::Maximize() { gtk_window_maximize(GTK_WINDOW(widget())); }

void TopWindow::SetContent(Control& content) { gtk_container_add(GTK_CONTAINER(widget()), content.widget()); }

void TopWindow::Present() {
  // The application runs until its last window is closed.
  if (!gtk_window_get_application(GTK_WINDOW(widget())))
    if (GApplication* application = g_application_get_default(); GTK_IS_APPLICATION(application))
      gtk_application_add_window(GTK_APPLICATION(application), GTK_WINDOW(widget()));
  gtk_widget_show(widget());
}

void TopWindow::Close() { gtk_window_close(GTK_WINDOW(widget())); }

void TopWindow::LeaveFullscreen() { gtk_window_unfullscreen(GTK_WINDOW(widget())); }

// Asked to close, by the user, the window manager or Close(), the window
// is hidden: left to itself GTK would destroy it, and every widget in it,
// at once, while its owner and the controls and page it made still hold
// them. The owner goes a moment later and takes them out first.
gboolean TopWindow::CloseAsked(GtkWidget* window, GdkEvent*, gpointer) {
  gtk_widget_hide(window);
  return TRUE;
}

// Closing hides a window; it goes once GTK is done with the close.
void TopWindow::Hidden(GtkWidget*, gpointer data) {
  auto* self = static_cast<TopWindow*>(data);
  self->going_.WhenIdle([self] {
    delete self;
    return false;
  }, G_PRIORITY_DEFAULT_IDLE);
}

}  // namespace tarvenna::toolkit
