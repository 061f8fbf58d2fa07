// Tarvenna starts one browser window and runs until the last window is
// closed. Every start is a process of its own: it reads no command line,
// environment or settings, and writes nothing.

#include <optional>

#include <glibmm/main.h>
#include <gtkmm/application.h>

#include "app/error_report.h"
#include "engine/webkit_engine.h"
#include "toolkit/failure.h"
#include "window/browser_window.h"

int main() {
  using namespace tarvenna;
  auto application = Gtk::Application::create("org.tarvenna.Tarvenna", Gio::APPLICATION_NON_UNIQUE);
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
  return status;
}
