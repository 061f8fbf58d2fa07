// Tarvenna starts one browser window and runs until the last window is
// closed. Every start is a process of its own: it reads no command line,
// environment or settings, and writes nothing.

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include <gio/gio.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "app/display_lost.h"
#include "app/error_report.h"
#include "app/missing_fonts.h"
#include "base/failure.h"
#include "base/helper_processes.h"
#include "engine/page/messages.h"
#include "engine/page/running_downloads.h"
#include "engine/webkit_engine.h"
#include "window/browser_window.h"

namespace {

// The name of the launcher entry, the application and every window.
constexpr const char* kApplicationId = "org.tarvenna.Tarvenna";
// What X's window class says: the launcher entry expects this.
constexpr const char* kWindowClass = "Tarvenna";

// A signal that asks the browser to end (the session ending, Ctrl+C in a
// terminal, the terminal closing) closes every window as the user would,
// so that their pages and WebKit's processes go with them.
struct EndingSignal {
  int number;
  GtkApplication* application;
  int* ended_by;
};

gboolean EndOnSignal(gpointer data) {
  auto* signal = static_cast<EndingSignal*>(data);
  if (!*signal->ended_by) *signal->ended_by = signal->number;
  tarvenna::base::FromC([&] {
    // Closing a window takes it off the list.
    GList* windows = g_list_copy(gtk_application_get_windows(signal->application));
    for (GList* w = windows; w; w = w->next) gtk_window_close(GTK_WINDOW(w->data));
    g_list_free(windows);
    g_application_quit(G_APPLICATION(signal->application));
  });
  return G_SOURCE_CONTINUE;
}

struct Started {
  std::optional<tarvenna::engine::WebKitEngine>* engine;
};

// A download that a closing window or the program's end cuts short leaves
// nothing on disk, and nothing on screen may be left to say so: the
// terminal names it, where one is there to read it.
void SayCutShort(const std::string& name) {
  std::fprintf(stderr, "tarvenna: %s%s\n", tarvenna::engine::messages::kDownloadCutShort, name.c_str());
}

void Activate(GApplication*, gpointer data) {
  auto* started = static_cast<Started*>(data);
  tarvenna::base::FromC([&] {
    tarvenna::app::ReportDisplayLoss();
    started->engine->emplace();
    // For as long as the engine is there.
    static_cast<void>((**started->engine).Downloads().CutShort.Connect(SayCutShort));
    tarvenna::window::BrowserWindow::Create(**started->engine).Show();
  });
  // Once the window is up: the check would hold it back, and by then the
  // window's own texts have loaded the fonts it asks about.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        tarvenna::base::FromC([] { tarvenna::app::SayIfFontsAreMissing(); });
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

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
    auto* connection = g_bus_get_finish(result, nullptr);
    // The bus may go away before the browser does. GLib would then end
    // the program (by SIGTERM) and every window with it; the browser shows
    // nothing that needs the bus, so it goes on. The application shares
    // this connection.
    if (connection) g_dbus_connection_set_exit_on_close(connection, FALSE);
    *static_cast<GDBusConnection**>(out) = connection;
  };
  g_bus_get(G_BUS_TYPE_SESSION, nullptr, connected, &bus);
  GtkApplication* application = gtk_application_new(kApplicationId, G_APPLICATION_NON_UNIQUE);
  gtk_init(nullptr, nullptr);
  // GTK's start derives the class from the program's name; this goes after.
  gdk_set_program_class(kWindowClass);
  app::InstallErrorReport();

  // The program then ends with 128 plus the signal's number, as a shell
  // reports a program that a signal ended. A signal ignored when the
  // program started (nohup) stays ignored.
  int ended_by = 0;
  EndingSignal signals[] = {{SIGTERM, application, &ended_by},
                            {SIGINT, application, &ended_by},
                            {SIGHUP, application, &ended_by}};
  for (EndingSignal& signal : signals) {
    struct sigaction current {};
    if (sigaction(signal.number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    g_unix_signal_add(signal.number, EndOnSignal, &signal);
  }

  std::optional<engine::WebKitEngine> engine;
  Started started{&engine};
  g_signal_connect(application, "activate", G_CALLBACK(Activate), &started);
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);

  // Let closed windows finish going, so each frees its page and controls.
  while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  // Downloads still running go with it: their files too, below, whether
  // or not WebKit has removed them by then.
  engine.reset();
  g_object_unref(application);
  base::AwaitHelpers(std::chrono::seconds(1));
  base::RemoveLeftovers();
  if (bus) g_object_unref(bus);
  return ended_by ? 128 + ended_by : status;
}
