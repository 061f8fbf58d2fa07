#include "app/error_report.h"

#include <unistd.h>

#include <cstdio>

#include <gtk/gtk.h>

#include "base/failure.h"
#include "base/helper_processes.h"

namespace tarvenna::app {
namespace {

constexpr const char* kHeading = "Tarvenna 出现错误，必须关闭。";

[[noreturn]] void ReportAndEnd(std::exception_ptr failure) {
  const char* text = base::FailureText(failure);
  std::fprintf(stderr, "tarvenna: %s\n", text);
  std::fflush(stderr);
  if (gdk_display_get_default()) {
    // Modal, so no other window takes the user's clicks, keys or closing
    // while the box is up; nor do their components reach them, since
    // nothing called back from C runs during a report.
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", kHeading);
    gtk_window_set_title(GTK_WINDOW(dialog), "Tarvenna");
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
  }
  // Leave at once: the failure may have left the windows half-built, and
  // nothing is saved anyway; what the run has left on disk goes with it
  // (the unfinished files of downloads too).
  base::RemoveLeftovers();
  _exit(1);
}

}  // namespace

void InstallErrorReport() { base::SetFailureReport(ReportAndEnd); }

}  // namespace tarvenna::app
