#include "engine/page/print_requests.h"

#include <gtk/gtk.h>
#include <gtk/gtkunixprint.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "base/attached.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "engine/page/user_gestures.h"

namespace tarvenna::engine::page {
namespace {

// What WebKit's printing of a page honours of what the dialog offers.
constexpr auto kCapabilities = static_cast<GtkPrintCapabilities>(
    GTK_PRINT_CAPABILITY_PAGE_SET | GTK_PRINT_CAPABILITY_COPIES | GTK_PRINT_CAPABILITY_COLLATE |
    GTK_PRINT_CAPABILITY_REVERSE | GTK_PRINT_CAPABILITY_SCALE | GTK_PRINT_CAPABILITY_NUMBER_UP |
    GTK_PRINT_CAPABILITY_NUMBER_UP_LAYOUT);

struct PrintRequests {
  GtkWidget* dialog = nullptr;
};

PrintRequests& Of(gpointer view) { return base::Attached<PrintRequests>::To(view); }

// Printing runs on after the dialog has gone. WebKit holds the operation
// until it has printed, so it is let go at once: waiting for its "finished"
// to let go would let go twice, as WebKit tells it twice when printing
// fails.
void PrintWith(WebKitWebView* view, GtkPrintUnixDialog* dialog) {
  WebKitPrintOperation* operation = webkit_print_operation_new(view);
  GtkPrintSettings* settings = gtk_print_unix_dialog_get_settings(dialog);
  webkit_print_operation_set_print_settings(operation, settings);
  webkit_print_operation_set_page_setup(operation, gtk_print_unix_dialog_get_page_setup(dialog));
  g_object_unref(settings);
  webkit_print_operation_print(operation);
  g_object_unref(operation);
}

void Answered(GtkDialog* dialog, gint response, gpointer view) {
  base::FromC([&] {
    if (response == GTK_RESPONSE_OK) PrintWith(WEBKIT_WEB_VIEW(view), GTK_PRINT_UNIX_DIALOG(dialog));
  });
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

void DialogGone(GtkWidget*, gpointer view) { Of(view).dialog = nullptr; }

void ShowDialog(WebKitWebView* view) {
  PrintRequests& requests = Of(view);
  if (requests.dialog) {
    gtk_window_present(GTK_WINDOW(requests.dialog));
    return;
  }
  PageHost* host = PageHost::Of(view);
  GtkWidget* dialog = gtk_print_unix_dialog_new(messages::kPrintTitle, host ? host->DialogParent() : nullptr);
  auto* print = GTK_PRINT_UNIX_DIALOG(dialog);
  gtk_print_unix_dialog_set_manual_capabilities(print, kCapabilities);
  gtk_print_unix_dialog_set_embed_page_setup(print, TRUE);
  // Not modal: a modal window in GTK holds every window of the program.
  gtk_window_set_modal(GTK_WINDOW(dialog), FALSE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  requests.dialog = dialog;
  g_signal_connect(dialog, "response", G_CALLBACK(Answered), view);
  g_signal_connect(dialog, "destroy", G_CALLBACK(DialogGone), view);
  gtk_window_present(GTK_WINDOW(dialog));
}

gboolean PrintRequested(WebKitWebView* view, WebKitPrintOperation*, gpointer) {
  base::FromC([&] {
    if (TakeUserGesture(view)) ShowDialog(view);
  });
  // Handled either way: WebKit would otherwise run its own modal dialog.
  return TRUE;
}

// A page that goes takes its dialog with it.
void ViewGone(GtkWidget* view, gpointer) {
  if (GtkWidget* dialog = Of(view).dialog) gtk_widget_destroy(dialog);
}

}  // namespace

void AskToPrint(WebKitWebView* view) {
  // The key is the page's gesture no more: a print() of the page's own
  // after it opens nothing new.
  UseUpUserGesture(view);
  ShowDialog(view);
}

void PrintOnlyOnRequest(WebKitWebView* view) {
  Of(view);
  g_signal_connect(view, "print", G_CALLBACK(PrintRequested), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(ViewGone), nullptr);
}

}  // namespace tarvenna::engine::page
