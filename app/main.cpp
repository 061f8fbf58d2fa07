// Tarvenna starts one browser window and runs until the last window is
// closed. Every start is a process of its own: it reads no command line,
// environment or settings, and writes nothing.

#include <optional>

#include <gdk/gdk.h>
#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include "app/error_report.h"
#include "engine/webkit_engine.h"
#include "toolkit/failure.h"
#include "window/browser_window.h"

namespace {

// The name of the launcher entry, the application and every window.
constexpr const char* kApplicationId = "org.tarvenna.Tarvenna";
// What X's window class says: the launcher entry expects this.
constexpr const char* kWindowClass = "Tarvenna";

}  // namespace

int main() {
  using namespace tarvenna;
  // Desktops find a window's launcher entry, name and icon by its
  // application id, which GTK takes from the program's name; left alone,
  // that would be the file name, "tarvenna". Under X the name becomes the
  // instance half of the window's class.
  g_set_prgname(kApplicationId);
  // The application registers on the session bus before its first window;
  // connecting to the bus in the background meanwhile lets that overlap
  // with setting up the toolkit, instead of waiting for both in turn.
  GDBusConnection* bus = nullptr;
  auto connected = [](GObject*, GAsyncResult* result, gpointer out) {
    // Without a bus the application runs on its own, as it would anyway.
    *static_cast<GDBusConnection**>(out) = g_bus_get_finish(result, nullptr);
  };
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected, &bus);
  auto application = Gtk::Application::create(kApplicationId, Gio::APPLICATION_NON_UNIQUE);
  // GTK's start derives the class from the program's name; this goes after.
  gdk_set_program_class(kWindowClass);
  app::InstallErrorReport();

  std::optional<engine::WebKitEngine> engine;
  application->signal_activate().connect([&] {
    toolkit::FromC([&] {
      engine.emplace();
      window::BrowserWindow::Create(*engine).Show();
    });
  });
  const int status = application->run();

  // Let closed windows finish going, so each frees its page and controls.
  auto context = Glib::MainContext::get_default();
  while (context->pending()) context->iteration(false);
  if (bus) g_object_unref(bus);
  return status;
}
