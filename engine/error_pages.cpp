#include "engine/error_pages.h"

#include <gio/gio.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/attached.h"
#include "base/failure.h"
#include "base/g_connection.h"
#include "engine/page/messages.h"
#include "engine/shown_address.h"

namespace tarvenna::engine {
namespace {

constexpr const char* kErrorResource = "/org/tarvenna/error.html";
constexpr const char* kEmptyPage = "about:blank";

struct Field {
  std::string_view name;
  std::string text;
};

// Text as it may stand in the page: the address and the engine's words
// come from outside.
std::string Escaped(const char* text) {
  char* escaped = g_markup_escape_text(text, -1);
  std::string result(escaped);
  g_free(escaped);
  return result;
}

// The page with each {{NAME}} replaced by its field's text, in one pass,
// so no text put in is ever read as a name.
std::string Filled(std::string_view page, std::initializer_list<Field> fields) {
  std::string result;
  std::size_t done = 0;
  for (std::size_t open = page.find("{{"); open != std::string_view::npos; open = page.find("{{", done)) {
    const std::size_t close = page.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    const std::string_view name = page.substr(open + 2, close - open - 2);
    const Field* field = std::find_if(fields.begin(), fields.end(), [&](const Field& f) { return f.name == name; });
    if (field == fields.end()) {
      result.append(page.substr(done, open + 2 - done));
      done = open + 2;
      continue;
    }
    result.append(page.substr(done, open - done));
    result.append(field->text);
    done = close + 2;
  }
  result.append(page.substr(done));
  return result;
}

// What the page's policy lets run: its own one script (its button's), named
// by its digest, and nothing else, though the page stands under the failed
// site's origin (see LoadFailed).
std::string ScriptSource(std::string_view page) {
  constexpr std::string_view kOpen = "<script>", kClose = "</script>";
  const std::size_t open = page.find(kOpen);
  const std::size_t close = open == std::string_view::npos ? open : page.find(kClose, open);
  if (close == std::string_view::npos) return "'none'";
  const std::string_view script = page.substr(open + kOpen.size(), close - open - kOpen.size());
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(script.data()), static_cast<gssize>(script.size()));
  guint8 digest[32];
  gsize length = sizeof digest;
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  char* base64 = g_base64_encode(digest, length);
  std::string source = std::string("'sha256-") + base64 + "'";
  g_free(base64);
  return source;
}

// What the page says around the address: its heading, the line before
// the address and the advice after the reason.
struct Words {
  const char* title;
  const char* lead;
  const char* advice;
};

constexpr Words kCannotOpen{messages::kErrorPageTitle, messages::kErrorPageLead, messages::kErrorPageAdvice};

// Shows the page in place of address. base is the address the page
// stands under, which gives it its origin and its place in the history.
// detail is the engine's own account, in its own words, which the page
// keeps folded away.
void Show(WebKitWebView* view, const Words& words, const char* address, const char* base, const char* reason,
          const char* detail) {
  GError* error = nullptr;
  GBytes* bytes = g_resources_lookup_data(kErrorResource, G_RESOURCE_LOOKUP_FLAGS_NONE, &error);
  if (!bytes) {
    std::runtime_error failure(error->message);
    g_error_free(error);
    throw failure;
  }
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
  const std::string_view source(data, size);
  const std::string page = Filled(source, {{"SCRIPT_SOURCE", ScriptSource(source)},
                                           {"TITLE", Escaped(words.title)},
                                           {"LEAD", Escaped(words.lead)},
                                           {"ADDRESS", Escaped(ShownAddress(address).c_str())},
                                           {"REASON", Escaped(reason)},
                                           {"ADVICE", Escaped(words.advice)},
                                           {"DETAIL", Escaped(detail)}});
  g_bytes_unref(bytes);
  webkit_web_view_load_alternate_html(view, page.c_str(), address, base);
}

// Why a load failed, in a sentence of the browser's own, or null when it
// did not fail but was stopped: by Stop, by a newer load, or by a download
// taking its place. (A load that WebKit says the network library cancelled
// was stopped by nobody here: WebKit connects ahead to an address it is
// about to load, and when that connection fails its secure handshake, an
// untrusted certificate or a server that speaks no TLS, the load hears
// only that it was cancelled.)
const char* Reason(const GError* error, const char* address) {
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    switch (error->code) {
      case WEBKIT_NETWORK_ERROR_CANCELLED: return nullptr;
      case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: return messages::kAddressUnsupported;
      case WEBKIT_NETWORK_ERROR_FILE_DOES_NOT_EXIST: return messages::kFileNotFound;
      default: return messages::kLoadFailed;
    }
  }
  if (error->domain == WEBKIT_POLICY_ERROR) {
    switch (error->code) {
      case WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE: return nullptr;
      case WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI: return messages::kAddressUnsupported;
      case WEBKIT_POLICY_ERROR_CANNOT_USE_RESTRICTED_PORT: return messages::kAddressRefused;
      default: return messages::kLoadFailed;
    }
  }
  if (error->domain == G_IO_ERROR) {
    switch (error->code) {
      case G_IO_ERROR_CONNECTION_REFUSED: return messages::kConnectionRefused;
      case G_IO_ERROR_HOST_NOT_FOUND: return messages::kHostNotFound;
      case G_IO_ERROR_TIMED_OUT: return messages::kTimedOut;
      case G_IO_ERROR_NETWORK_UNREACHABLE:
      case G_IO_ERROR_HOST_UNREACHABLE: return messages::kNetworkUnreachable;
      // The server closed the connection before its answer was whole, or
      // before it answered at all.
      case G_IO_ERROR_PARTIAL_INPUT: return messages::kConnectionClosed;
      case G_IO_ERROR_CONNECTION_CLOSED:
      case G_IO_ERROR_NOT_CONNECTED: return messages::kConnectionReset;
      case G_IO_ERROR_NOT_FOUND: return messages::kFileNotFound;
      case G_IO_ERROR_PERMISSION_DENIED: return messages::kFileUnreadable;
      case G_IO_ERROR_CANCELLED:
        return g_str_has_prefix(address, "https:") ? messages::kSecureConnectionFailed : messages::kLoadFailed;
      default: return messages::kLoadFailed;
    }
  }
  if (error->domain == G_RESOLVER_ERROR) return messages::kHostNotFound;
  if (error->domain == G_TLS_ERROR)
    return error->code == G_TLS_ERROR_BAD_CERTIFICATE ? messages::kCertificateUntrusted
                                                       : messages::kSecureConnectionFailed;
  if (error->domain == SOUP_SESSION_ERROR) {
    switch (error->code) {
      case SOUP_SESSION_ERROR_PARSING:
      case SOUP_SESSION_ERROR_ENCODING: return messages::kBadResponse;
      case SOUP_SESSION_ERROR_TOO_MANY_REDIRECTS:
      case SOUP_SESSION_ERROR_REDIRECT_NO_LOCATION:
      case SOUP_SESSION_ERROR_REDIRECT_BAD_URI: return messages::kRedirectFailed;
      default: return messages::kLoadFailed;
    }
  }
  // WebKit's own checks of where a page sends it (too many times over, or
  // to an address it does not follow there) fail with no domain.
  const char* domain = g_quark_to_string(error->domain);
  if (!domain || !*domain) return messages::kRedirectFailed;
  return messages::kLoadFailed;
}

// While WebKit tells of a failure, the page takes the failed page's place
// in the history. It stands under the failed address, as a page of that
// site: a page of any other, the one that opened the window say, cannot
// reach into it and pass its own words off under the failed address
// (under no address it could).
gboolean LoadFailed(WebKitWebView* view, WebKitLoadEvent, char* failing_uri, GError* error, gpointer) {
  const char* reason = Reason(error, failing_uri);
  if (!reason) return FALSE;
  base::FromC([&] { Show(view, kCannotOpen, failing_uri, failing_uri, reason, error->message); });
  return TRUE;
}

// The certificate is never taken: the page is refused, whatever is wrong
// with it.
gboolean TlsFailed(WebKitWebView* view, char* failing_uri, GTlsCertificate*, GTlsCertificateFlags, gpointer) {
  base::FromC([&] { Show(view, kCannotOpen, failing_uri, failing_uri, messages::kCertificateUntrusted, ""); });
  return TRUE;
}

// An address the engine will not connect to (a port kept for other
// services, or 0.0.0.0) gets an empty page in its place, and not a word
// more. Its history entry holds the empty page under the address asked
// for; a page that goes to the empty page itself leaves no such entry.
// Under the empty page's address the error page takes that entry over
// (under any other it would add one after it, and Back would come to the
// empty page, and so to the error page, again), and the empty page's
// origin with it.
void LoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  base::FromC([&] {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || std::strcmp(uri, kEmptyPage) != 0) return;
    WebKitBackForwardListItem* entry =
        webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
    const char* shown = entry ? webkit_back_forward_list_item_get_uri(entry) : nullptr;
    const char* asked = entry ? webkit_back_forward_list_item_get_original_uri(entry) : nullptr;
    if (!shown || std::strcmp(shown, kEmptyPage) != 0 || !asked || !*asked || std::strcmp(asked, kEmptyPage) == 0)
      return;
    Show(view, kCannotOpen, std::string(asked).c_str(), kEmptyPage, messages::kAddressRefused, "");
  });
}

// A view whose web process has ended, until the page that says so is
// shown in place of the one it lost.
struct Ended {
  base::MainLoopCallback show;
};

// WebKit tells of the end while the view still holds the page's address,
// and lets go of the page right after: the page that says so comes once it
// has, unless the view has been sent elsewhere meanwhile. It stands under
// the lost page's address, as an error page does, so Refresh and its
// button load that page again, in a new process. A process the browser
// ended itself (a page closed, or one that would not answer and is loaded
// again) needs no such page.
void ProcessEnded(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer) {
  if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) return;
  base::FromC([&] {
    const char* uri = webkit_web_view_get_uri(view);
    if (!uri || !*uri) return;
    const bool memory = reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT;
    base::Attached<Ended>::To(view).show.WhenIdle(
        [view, address = std::string(uri), memory] {
          const char* now = webkit_web_view_get_uri(view);
          if (now && *now) return false;
          // A closing window's page, let go of, is not shown again.
          if (!gtk_widget_is_toplevel(gtk_widget_get_toplevel(GTK_WIDGET(view)))) return false;
          Show(view, {memory ? messages::kTooMuchMemoryTitle : messages::kCrashedTitle, messages::kEndedPageLead,
                      messages::kEndedPageAdvice},
               address.c_str(), address.c_str(), memory ? messages::kTooMuchMemory : messages::kCrashed, "");
          return false;
        },
        G_PRIORITY_DEFAULT);
  });
}

}  // namespace

void ShowErrorPages(WebKitWebView* view) {
  g_signal_connect(view, "load-failed", G_CALLBACK(LoadFailed), nullptr);
  g_signal_connect(view, "load-failed-with-tls-errors", G_CALLBACK(TlsFailed), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK(LoadChanged), nullptr);
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(ProcessEnded), nullptr);
}

}  // namespace tarvenna::engine
