#include "engine/page/script_dialogs.h"

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "base/attached.h"
#include "base/or_empty.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "text/dialog_host.h"

namespace tarvenna::engine::page {
namespace {

// Wide enough for the page's name in the title and a line of its text.
constexpr int kWidth = 420;
// As much of a page's text as a dialog shows. Laying out a megabyte of it
// held every window for seven seconds, and the dialog still did not fit
// on the screen.
constexpr long kMostCharacters = 1000;
constexpr int kMostLines = 20;

// The dialogs of the page the view shows.
struct PageDialogs {
  std::string host;  // of the page shown, as a dialog names it
  unsigned shown = 0;
  bool stopped = false;  // the user has stopped them
  bool leaving = false;  // the user is on the way to another page
  WebKitScriptDialog* asked = nullptr;  // the question open, held until answered
  GtkWidget* window = nullptr;
  GtkWidget* entry = nullptr;  // a prompt's
  GtkWidget* stop = nullptr;   // the offer to stop them
};

PageDialogs& Of(gpointer view) { return base::Attached<PageDialogs>::To(view); }

// The page's dialogs name the page that asks, as "host:port 显示". Its
// host is the shown page's: while the user is on the way elsewhere, the
// view's address is already the destination, whose name on a "leave this
// page?" would say the question came from there.
std::string TitleFor(const PageDialogs& page) {
  if (page.host.empty()) return messages::kDialogFromPage;
  return page.host + messages::kDialogFromHost;
}

// The page's text, cut short after so much with an ellipsis.
std::string Shortened(const char* text) {
  const char* end = text;
  long characters = 0;
  int lines = 1;
  while (*end && characters < kMostCharacters && !(*end == '\n' && lines == kMostLines)) {
    if (*end == '\n') ++lines;
    end = g_utf8_next_char(end);
    ++characters;
  }
  std::string shown(text, end);
  if (*end) shown += "…";
  return shown;
}

// The answer of a dialog that is not shown.
void AnswerAtOnce(WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, FALSE);
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, TRUE);
  // A prompt left without text answers null.
}

void Answered(GtkDialog* window, gint response, gpointer view) {
  PageDialogs& page = Of(view);
  const bool yes = response == GTK_RESPONSE_OK;
  switch (webkit_script_dialog_get_dialog_type(page.asked)) {
    case WEBKIT_SCRIPT_DIALOG_ALERT: break;
    case WEBKIT_SCRIPT_DIALOG_CONFIRM: webkit_script_dialog_confirm_set_confirmed(page.asked, yes); break;
    case WEBKIT_SCRIPT_DIALOG_PROMPT:
      if (yes) webkit_script_dialog_prompt_set_text(page.asked, gtk_entry_get_text(GTK_ENTRY(page.entry)));
      break;
    case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
      webkit_script_dialog_confirm_set_confirmed(page.asked, yes);
      // Staying on the page ends the departure.
      if (!yes) page.leaving = false;
      break;
  }
  if (page.stop && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(page.stop))) page.stopped = true;
  gtk_widget_destroy(GTK_WIDGET(window));
}

// However the dialog goes, the page gets its answer: what the user gave,
// or else no.
void DialogGone(GtkWidget*, gpointer view) {
  PageDialogs& page = Of(view);
  WebKitScriptDialog* asked = page.asked;
  page.asked = nullptr;
  page.window = page.entry = page.stop = nullptr;
  webkit_script_dialog_close(asked);
  webkit_script_dialog_unref(asked);
}

void Show(WebKitWebView* view, WebKitScriptDialog* dialog) {
  PageDialogs& page = Of(view);
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  const bool leave = type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
  PageHost* host = PageHost::Of(view);
  GtkWindow* parent = host ? host->DialogParent() : nullptr;
  // The page's text as it stands, never read as markup.
  const std::string text = leave ? messages::kLeaveQuestion : Shortened(webkit_script_dialog_get_message(dialog));
  GtkWidget* window = gtk_message_dialog_new(parent,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                             text.c_str());
  if (leave) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(window), "%s", messages::kLeaveDetail);
  gtk_window_set_title(GTK_WINDOW(window), TitleFor(page).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, -1);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT)
    gtk_dialog_add_button(GTK_DIALOG(window), leave ? messages::kStay : messages::kCancel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(window), leave ? messages::kLeave : messages::kOk, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);

  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window));
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    page.entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(page.entry), webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(page.entry), TRUE);
    gtk_container_add(GTK_CONTAINER(area), page.entry);
  }
  if (page.shown > 0) {
    page.stop = gtk_check_button_new_with_label(messages::kStopDialogs);
    gtk_container_add(GTK_CONTAINER(area), page.stop);
  }
  ++page.shown;
  page.asked = webkit_script_dialog_ref(dialog);
  page.window = window;
  g_signal_connect(window, "response", G_CALLBACK(Answered), view);
  g_signal_connect(window, "destroy", G_CALLBACK(DialogGone), view);
  gtk_widget_show_all(area);
  gtk_window_present(GTK_WINDOW(window));
}

gboolean ScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  base::FromC([&] {
    const PageDialogs& page = Of(view);
    const bool leave = webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM;
    if (page.stopped || (page.leaving && !leave))
      AnswerAtOnce(dialog);
    else
      Show(view, dialog);
  });
  return TRUE;
}

void Close(WebKitWebView* view, bool leave) {
  PageDialogs& page = Of(view);
  if (!page.window) return;
  if (webkit_script_dialog_get_dialog_type(page.asked) == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM)
    webkit_script_dialog_confirm_set_confirmed(page.asked, leave);
  gtk_widget_destroy(page.window);
}

// Another page: its dialogs start afresh.
void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  PageDialogs& page = Of(view);
  page.host = text::DialogHostOf(base::OrEmpty(webkit_web_view_get_uri(view)));
  page.shown = 0;
  page.stopped = page.leaving = false;
}

// A page that is gone takes its dialog with it.
void ViewGone(GtkWidget* view, gpointer) { Close(WEBKIT_WEB_VIEW(view), false); }
void PageGone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) { Close(view, false); }

}  // namespace

void ShowScriptDialogs(WebKitWebView* view) {
  Of(view);
  g_signal_connect(view, "script-dialog", G_CALLBACK(ScriptDialog), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(ViewGone), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(PageGone), nullptr);
}

void CloseScriptDialog(WebKitWebView* view) { Close(view, false); }

void LeaveScriptDialogs(WebKitWebView* view) {
  Close(view, true);
  Of(view).leaving = true;
}

}  // namespace tarvenna::engine::page
