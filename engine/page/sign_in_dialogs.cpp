#include "engine/page/sign_in_dialogs.h"

#include <deque>
#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "base/attached.h"
#include "base/failure.h"
#include "base/or_empty.h"
#include "engine/page/messages.h"
#include "engine/page/page_host.h"
#include "text/dialog_host.h"
#include "toolkit/simplified_chinese.h"

namespace tarvenna::engine::page {
namespace {

// Wide enough for the host in the title and the fields.
constexpr int kWidth = 420;

// What the user gives is kept in memory for as long as the browser runs:
// the page's further requests to the same place, and later visits, go
// signed in without asking again. Kept for good, it would go to the
// desktop's keyring. Kept for this one request, the network session would
// still hold the signed-in state for the run; so that is what we ask for.
constexpr WebKitCredentialPersistence kKept = WEBKIT_CREDENTIAL_PERSISTENCE_FOR_SESSION;

struct Question {
  WebKitAuthenticationRequest* request;  // held until it is answered or withdrawn
  unsigned load;                         // the view's load it came in
};

// The questions of the page the view shows.
struct SignIns {
  unsigned load = 0;      // the view's loads so far
  unsigned shown = 0;     // questions shown in this load
  bool refused = false;   // the page's further questions in this load are not asked
  std::deque<Question> waiting;  // the first is the one shown while there is a window
  GtkWidget* window = nullptr;
  GtkWidget* user = nullptr;
  GtkWidget* password = nullptr;
  GtkWidget* stop = nullptr;  // the offer to ask no more
};

SignIns& Of(gpointer view) { return base::Attached<SignIns>::To(view); }

void Withdrawn(WebKitAuthenticationRequest* request, gpointer view);

enum class Answer {
  kCredential,  // what the user gave
  kWithout,     // the server's own answer stands: its page saying no
  kCancel,      // the request goes, with its page
};

// The question is answered and let go. WebKit tells its cancellation to
// whoever listens, so we stop listening first.
void Settle(gpointer view, const Question& question, Answer answer, WebKitCredential* credential = nullptr) {
  g_signal_handlers_disconnect_by_data(question.request, view);
  switch (answer) {
    case Answer::kCredential: webkit_authentication_request_authenticate(question.request, credential); break;
    case Answer::kWithout: webkit_authentication_request_authenticate(question.request, nullptr); break;
    case Answer::kCancel: webkit_authentication_request_cancel(question.request); break;
  }
  g_object_unref(question.request);
}

// The dialog goes; the question it showed has been dealt with.
void CloseWindow(SignIns& page) {
  GtkWidget* window = page.window;
  page.window = page.user = page.password = page.stop = nullptr;
  if (window) gtk_widget_destroy(window);
}

void SettleAll(gpointer view, Answer answer) {
  SignIns& page = Of(view);
  std::deque<Question> all;
  all.swap(page.waiting);
  CloseWindow(page);
  for (const Question& question : all) Settle(view, question, answer);
}

// A password is asked for by the server, or a proxy; a client
// certificate, which the browser has none of, is not.
bool AsksForPassword(WebKitAuthenticationRequest* request) {
  switch (webkit_authentication_request_get_scheme(request)) {
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_CLIENT_CERTIFICATE_PIN_REQUESTED:
    case WEBKIT_AUTHENTICATION_SCHEME_SERVER_TRUST_EVALUATION_REQUESTED:
      return false;
    default:
      return true;
  }
}

// "127.0.0.1:8080 要求登录": the host that asks, with its port unless it is
// its scheme's own, as an address leaves it out. WebKit loses an IPv6
// host (and its port) on the way: the question then comes from the
// address the view loads, the page's own or the one it is going to, as a
// picture of another host's never asks.
std::string TitleFor(WebKitWebView* view, WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  const std::string protocol = base::OrEmpty(webkit_security_origin_get_protocol(origin));
  webkit_security_origin_unref(origin);
  const std::string host = base::OrEmpty(webkit_authentication_request_get_host(request));
  if (host.empty()) return text::DialogHostOf(base::OrEmpty(webkit_web_view_get_uri(view))) + messages::kSignInFromHost;
  const guint port = webkit_authentication_request_get_port(request);
  const bool own_port = port == 0 || (protocol == "http" && port == 80) || (protocol == "https" && port == 443);
  return text::DialogHost(host, own_port ? -1 : static_cast<int>(port)) + messages::kSignInFromHost;
}

bool OverPrivateConnection(WebKitAuthenticationRequest* request) {
  WebKitSecurityOrigin* origin = webkit_authentication_request_get_security_origin(request);
  const bool https = g_strcmp0(webkit_security_origin_get_protocol(origin), "https") == 0;
  webkit_security_origin_unref(origin);
  return https;
}

// Our own words, every one of them, in the Simplified-Chinese face.
void MarkTexts(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) toolkit::MarkSimplifiedChinese(GTK_LABEL(widget));
  if (GTK_IS_CONTAINER(widget))
    gtk_container_forall(GTK_CONTAINER(widget), [](GtkWidget* child, gpointer) { MarkTexts(child); }, nullptr);
}

void ShowNext(gpointer view);

void Answered(GtkDialog*, gint response, gpointer view) {
  base::FromC([&] {
    SignIns& page = Of(view);
    if (page.waiting.empty()) return;
    const Question question = page.waiting.front();
    page.waiting.pop_front();
    if (response == GTK_RESPONSE_OK) {
      WebKitCredential* credential = webkit_credential_new(gtk_entry_get_text(GTK_ENTRY(page.user)),
                                                           gtk_entry_get_text(GTK_ENTRY(page.password)), kKept);
      Settle(view, question, Answer::kCredential, credential);
      webkit_credential_free(credential);
    } else {
      // Cancelled, however: the page asks no more in this load.
      Settle(view, question, Answer::kWithout);
      page.refused = true;
    }
    if (page.stop && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(page.stop))) page.refused = true;
    CloseWindow(page);
    if (page.refused) {
      std::deque<Question> rest;
      rest.swap(page.waiting);
      for (const Question& waiting : rest) Settle(view, waiting, Answer::kWithout);
    }
    ShowNext(view);
  });
}

// A dialog that goes by itself goes with its window: so does the page.
void DialogGone(GtkWidget* window, gpointer view) {
  base::FromC([&] {
    SignIns& page = Of(view);
    if (page.window != window) return;
    page.window = page.user = page.password = page.stop = nullptr;
    SettleAll(view, Answer::kCancel);
  });
}

GtkWidget* Field(GtkWidget* grid, int row, const char* name) {
  GtkWidget* label = gtk_label_new(name);
  gtk_label_set_xalign(GTK_LABEL(label), 1.0);
  GtkWidget* entry = gtk_entry_new();
  gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
  gtk_widget_set_hexpand(entry, TRUE);
  gtk_label_set_mnemonic_widget(GTK_LABEL(label), entry);
  gtk_grid_attach(GTK_GRID(grid), label, 0, row, 1, 1);
  gtk_grid_attach(GTK_GRID(grid), entry, 1, row, 1, 1);
  return entry;
}

void Show(gpointer view) {
  SignIns& page = Of(view);
  WebKitAuthenticationRequest* request = page.waiting.front().request;
  PageHost* host = PageHost::Of(WEBKIT_WEB_VIEW(view));
  GtkWindow* parent = host ? host->DialogParent() : nullptr;
  GtkWidget* window = gtk_message_dialog_new(
      parent, GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
      webkit_authentication_request_is_for_proxy(request) ? messages::kSignInToProxy : messages::kSignInToSite);
  std::string detail;
  if (webkit_authentication_request_is_retry(request)) detail = messages::kSignInFailed;
  if (!OverPrivateConnection(request)) detail += (detail.empty() ? "" : "\n") + std::string(messages::kSignInNotPrivate);
  if (!detail.empty()) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(window), "%s", detail.c_str());
  gtk_window_set_title(GTK_WINDOW(window), TitleFor(WEBKIT_WEB_VIEW(view), request).c_str());
  gtk_window_set_default_size(GTK_WINDOW(window), kWidth, -1);
  gtk_dialog_add_button(GTK_DIALOG(window), messages::kCancel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(window), messages::kSignIn, GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(window), GTK_RESPONSE_OK);

  GtkWidget* area = gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(window));
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  page.user = Field(grid, 0, messages::kUserName);
  page.password = Field(grid, 1, messages::kPassword);
  gtk_entry_set_visibility(GTK_ENTRY(page.password), FALSE);
  gtk_entry_set_input_purpose(GTK_ENTRY(page.password), GTK_INPUT_PURPOSE_PASSWORD);
  gtk_container_add(GTK_CONTAINER(area), grid);
  // The name WebKit already has for this place, asked again after a
  // refusal; never its password.
  if (WebKitCredential* proposed = webkit_authentication_request_get_proposed_credential(request)) {
    gtk_entry_set_text(GTK_ENTRY(page.user), base::OrEmpty(webkit_credential_get_username(proposed)).c_str());
    webkit_credential_free(proposed);
  }
  if (page.shown > 0) {
    page.stop = gtk_check_button_new_with_label(messages::kStopSignIns);
    gtk_container_add(GTK_CONTAINER(area), page.stop);
  }
  ++page.shown;
  page.window = window;
  MarkTexts(window);
  g_signal_connect(window, "response", G_CALLBACK(Answered), view);
  g_signal_connect(window, "destroy", G_CALLBACK(DialogGone), view);
  gtk_widget_show_all(area);
  gtk_widget_grab_focus(*gtk_entry_get_text(GTK_ENTRY(page.user)) ? page.password : page.user);
  gtk_window_present(GTK_WINDOW(window));
}

void ShowNext(gpointer view) {
  SignIns& page = Of(view);
  if (!page.window && !page.waiting.empty()) Show(view);
}

gboolean Authenticate(WebKitWebView* view, WebKitAuthenticationRequest* request, gpointer) {
  base::FromC([&] {
    SignIns& page = Of(view);
    if (!AsksForPassword(request) || page.refused) {
      webkit_authentication_request_authenticate(request, nullptr);
      return;
    }
    page.waiting.push_back(Question{WEBKIT_AUTHENTICATION_REQUEST(g_object_ref(request)), page.load});
    g_signal_connect(request, "cancelled", G_CALLBACK(Withdrawn), view);
    ShowNext(view);
  });
  return TRUE;
}

// WebKit has given the question up: its load failed, or another started.
void Withdrawn(WebKitAuthenticationRequest* request, gpointer view) {
  base::FromC([&] {
    SignIns& page = Of(view);
    for (auto it = page.waiting.begin(); it != page.waiting.end(); ++it) {
      if (it->request != request) continue;
      const bool shown = it == page.waiting.begin() && page.window;
      g_signal_handlers_disconnect_by_data(request, view);
      g_object_unref(request);
      page.waiting.erase(it);
      if (shown) {
        CloseWindow(page);
        ShowNext(view);
      }
      return;
    }
  });
}

// A new load asks afresh; once it shows its page, the questions of the
// page before it go with that page.
void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  base::FromC([&] {
    SignIns& page = Of(view);
    if (event == WEBKIT_LOAD_STARTED) {
      ++page.load;
      page.shown = 0;
      page.refused = false;
    } else if (event == WEBKIT_LOAD_COMMITTED) {
      const bool shown_goes = !page.waiting.empty() && page.waiting.front().load != page.load;
      std::deque<Question> kept;
      for (const Question& question : page.waiting) {
        if (question.load == page.load)
          kept.push_back(question);
        else
          Settle(view, question, Answer::kCancel);
      }
      page.waiting.swap(kept);
      if (shown_goes && page.window) {
        CloseWindow(page);
        ShowNext(view);
      }
    }
  });
}

void ViewGone(GtkWidget* view, gpointer) {
  base::FromC([&] { SettleAll(view, Answer::kCancel); });
}
void PageGone(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  base::FromC([&] { SettleAll(view, Answer::kCancel); });
}

}  // namespace

void AskForSignIns(WebKitWebView* view) {
  Of(view);
  g_signal_connect(view, "authenticate", G_CALLBACK(Authenticate), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), nullptr);
  g_signal_connect(view, "destroy", G_CALLBACK(ViewGone), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(PageGone), nullptr);
}

void CancelSignIns(WebKitWebView* view) { SettleAll(view, Answer::kCancel); }

void StopSignIns(WebKitWebView* view) {
  SettleAll(view, Answer::kCancel);
  Of(view).refused = true;
}

}  // namespace tarvenna::engine::page
