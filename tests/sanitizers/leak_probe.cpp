// A browser window that loses memory on purpose: as its component puts
// the page's view in place, and in handlers the component calls as WebKit
// reports the home page loading; then it ends as a closed window does.
// The leak check must report every one of these losses, whatever it has
// been told to pass over (leak_check.sh).

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "base/failure.h"
#include "base/signal.h"
#include "engine/webkit_engine.h"
#include "window/browser_window.h"

namespace {

void* volatile kept;

// Each loss has a function of its own, which the report must name, and
// allocates itself: a call at its end could leave its frame out.
[[gnu::noinline]] void LostOnDownloadBegin() { kept = new char[101]; kept = nullptr; }
[[gnu::noinline]] void LostOnProgressChange() { kept = new char[102]; kept = nullptr; }
[[gnu::noinline]] void LostOnTitleChange() { kept = new char[103]; kept = nullptr; }
[[gnu::noinline]] void LostOnDownloadComplete() { kept = new char[104]; kept = nullptr; }
[[gnu::noinline]] void LostAsTheViewIsPlaced() { kept = new char[105]; kept = nullptr; }

// A page's view put into its window: the component does that as it is
// made, so this loss is reached from inside the component's constructor.
gboolean ParentSet(GSignalInvocationHint*, guint, const GValue* params, gpointer) {
  auto* widget = static_cast<GtkWidget*>(g_value_get_object(&params[0]));
  if (WEBKIT_IS_WEB_VIEW(widget) && gtk_widget_get_parent(widget)) LostAsTheViewIsPlaced();
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvenna;
  gtk_init(&argc, &argv);
  int status = 1;
  base::SetFailureReport([](std::exception_ptr failure) {
    g_printerr("leak_probe: %s\n", base::FailureText(failure));
    gtk_main_quit();
  });
  {
    engine::WebKitEngine engine;
    const gpointer widgets = g_type_class_ref(GTK_TYPE_WIDGET);
    const guint parent_set = g_signal_lookup("parent-set", GTK_TYPE_WIDGET);
    const gulong placed = g_signal_add_emission_hook(parent_set, 0, ParentSet, nullptr, nullptr);
    window::BrowserWindow& window = window::BrowserWindow::Create(engine);
    window.Load();
    engine::BrowserComponent& component = window.WebBrowser1();
    bool begun = false, progressed = false, titled = false;
    base::ScopedConnection connections[] = {
        component.DownloadBegin.Connect([&] {
          if (!std::exchange(begun, true)) LostOnDownloadBegin();
        }),
        component.ProgressChange.Connect([&](std::int32_t, std::int32_t) {
          if (!std::exchange(progressed, true)) LostOnProgressChange();
        }),
        component.TitleChange.Connect([&](const std::string&) {
          if (!std::exchange(titled, true)) LostOnTitleChange();
        }),
        component.DownloadComplete.Connect([&] {
          LostOnDownloadComplete();
          status = begun && progressed && titled ? 0 : 1;
          window.Close();
        }),
    };
    g_signal_connect(window.widget(), "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) { gtk_main_quit(); }),
                     nullptr);
    window.Show();
    gtk_main();
    g_signal_remove_emission_hook(parent_set, placed);
    g_type_class_unref(widgets);
  }
  return status;
}
