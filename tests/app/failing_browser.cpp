// A browser that fails on purpose, for the test of the error report: the
// program's own report, a window on the real engine showing a page that
// renames itself, and a window whose component fails once that page has
// been renamed three times. A second failure follows from a timer while
// the report is up. It tells on standard output what of it ran:
//   handled a title change   the real window's title handler ran
//   handled a click          a Home button's handler ran
//   page renamed             the page was renamed (told by WebKit itself)
//   failing                  the failure is about to happen
//
//   failing_browser PAGE-ADDRESS

#include <cstdio>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtk/gtk.h>

#include "app/error_report.h"
#include "base/failure.h"
#include "base/g_connection.h"
#include "engine/webkit_component.h"
#include "engine/webkit_engine.h"
#include "tests/support/fake_component.h"
#include "window/browser_window.h"

namespace {

void Say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace tarvenna;
  if (argc != 2) {
    std::fprintf(stderr, "usage: failing_browser PAGE-ADDRESS\n");
    return 2;
  }
  const std::string page = argv[1];
  GtkApplication* application = gtk_application_new("org.tarvenna.FailingBrowser", G_APPLICATION_NON_UNIQUE);
  gtk_init(nullptr, nullptr);
  app::InstallErrorReport();

  std::optional<engine::WebKitEngine> engine;
  testing::FakeFactory fakes;
  int titles = 0;
  bool failed = false;
  base::MainLoopCallback failing_soon;

  auto fail = [&] {
    base::FromC([&] {
      Say("failing");
      failed = true;
      // The second failure, from a timer whose handler catches what it
      // throws and hands it to the report itself, past the guard that
      // keeps every other handler still while a failure is reported.
      g_timeout_add(300, [](gpointer) -> gboolean {
        try {
          throw std::runtime_error("第二个失败");
        } catch (...) {
          base::ReportFailure(std::current_exception());
        }
        return G_SOURCE_REMOVE;
      }, nullptr);
      testing::FakeComponent& component = *fakes.made.at(0);
      component.failing = {"LocationURL"};
      component.TitleChange("标题");
    });
  };

  std::function<void()> activate = [&] {
    base::FromC([&] {
      engine.emplace(engine::EngineSettings{page});
      window::BrowserWindow& failing = window::BrowserWindow::Create(fakes);
      failing.Show();
      window::BrowserWindow& renamed = window::BrowserWindow::Create(*engine);
      renamed.Show();

      for (window::BrowserWindow* window : {&failing, &renamed})
        g_signal_connect_after(window->Command5().widget(), "clicked",
                               G_CALLBACK(+[](GtkButton*, gpointer) { Say("handled a click"); }), nullptr);
      // After the window's own handler, in the same call from the engine.
      renamed.WebBrowser1().TitleChange.Connect([&](const std::string&) {
        Say("handled a title change");
        if (failed) throw std::runtime_error("标题处理在失败后还运行了");
        if (++titles == 3) failing_soon.WhenIdle([&] {
            fail();
            return false;
          });
      });
      g_signal_connect(dynamic_cast<engine::WebKitComponent&>(renamed.WebBrowser1()).View(), "notify::title",
                       G_CALLBACK(+[](GObject*, GParamSpec*, gpointer) { Say("page renamed"); }), nullptr);
    });
  };
  g_signal_connect(application, "activate", G_CALLBACK(+[](GApplication*, gpointer activate) {
                     (*static_cast<std::function<void()>*>(activate))();
                   }),
                   &activate);
  const int status = g_application_run(G_APPLICATION(application), 0, nullptr);
  g_object_unref(application);
  return status;
}
