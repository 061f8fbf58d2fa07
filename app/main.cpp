// Tarvenna starts one browser window and runs until the last window is
// closed. Every start is a process of its own: it reads no command line,
// environment or settings, and writes nothing.

#include <optional>

#include <gio/gio.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include "app/error_report.h"
#include "base/failure.h"
#include "engine/webkit_engine.h"
#include "window/browser_window.h"

int main() {
  using namespace tarvenna;
  // The application registers on the session bus before its first window;
  // connecting to the bus in the background meanwhile lets that overlap
  // with setting up the toolkit, instead of waiting for both in turn.
  GDBusConnection* bus = nullptr;
  auto connected = [](GObject*, GAsyncResult* result, gpointer out) {
    // Without a bus the application runs on its own, as it would anyway.
    *static_cast<GDBusConnection**>(out) = g_bus_get_finish(result, nullptr);
  };
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected, &bus);
  auto application = Gtk::Application::create("org.tarvenna.Tarvenna", Gio::APPLICATION_NON_UNIQUE);
  app::InstallErrorReport();

  std::optional<engine::WebKitEngine> engine;
  application->signal_activate().connect([&] {
    base::FromC([&] {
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
