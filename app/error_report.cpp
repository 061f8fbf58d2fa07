#include "app/error_report.h"

#include <unistd.h>

#include <cstdio>

#include <gdkmm/display.h>
#include <gtkmm/messagedialog.h>

#include "base/failure.h"

namespace tarvenna::app {
namespace {

constexpr const char* kHeading = "Tarvenna 出现错误，必须关闭。";

[[noreturn]] void ReportAndEnd(std::exception_ptr failure) {
  const char* text = base::FailureText(failure);
  std::fprintf(stderr, "tarvenna: %s\n", text);
  std::fflush(stderr);
  if (Gdk::Display::get_default()) {
    // Modal, so no other window takes the user's clicks, keys or closing
    // while the box is up; nor do their components reach them, since
    // nothing called back from C runs during a report.
    Gtk::MessageDialog dialog(kHeading, false, Gtk::MESSAGE_ERROR, Gtk::BUTTONS_OK, true);
    dialog.set_title("Tarvenna");
    dialog.set_secondary_text(text);
    dialog.run();
  }
  // Leave at once: the failure may have left the windows half-built, and
  // nothing is saved anyway.
  _exit(1);
}

}  // namespace

void InstallErrorReport() { base::SetFailureReport(ReportAndEnd); }

}  // namespace tarvenna::app
