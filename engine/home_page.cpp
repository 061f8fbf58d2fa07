/*
 * Answers requests under the home scheme from the bundled resource: RegisterHomeScheme ties
 * ServeHome to a context, and each request then ends in one finish call, with the page or with an
 * error.
 */
#include "engine/home_page.h"

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <cstring>

namespace tarvenna::engine {
namespace {

constexpr const char* kHomeResource = "/org/tarvenna/home.html";

void ServeHome(WebKitURISchemeRequest* request, gpointer) {
  const char* path = webkit_uri_scheme_request_get_path(request);
  const bool is_home = path && (std::strcmp(path, "/") == 0 || std::strcmp(path, "") == 0);
  GError* error = nullptr;
  GBytes* page = is_home ? g_resources_lookup_data(kHomeResource, G_RESOURCE_LOOKUP_FLAGS_NONE, &error)
                         : nullptr;
  if (!page) {
    // A failed lookup has set its own error; a wrong path was never looked up.
    if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(page);
  webkit_uri_scheme_request_finish(request, stream, static_cast<gint64>(g_bytes_get_size(page)),
                                   "text/html");
  // The request holds the stream and the stream the bytes, so our references can go.
  g_object_unref(stream);
  g_bytes_unref(page);
}

}  // namespace

void RegisterHomeScheme(WebKitWebContext* context) {
  webkit_web_context_register_uri_scheme(context, text::kHomeScheme, ServeHome, nullptr, nullptr);
  // Web pages must not reach into the browser's own pages.
  webkit_security_manager_register_uri_scheme_as_local(
      webkit_web_context_get_security_manager(context), text::kHomeScheme);
}

}  // namespace tarvenna::engine
