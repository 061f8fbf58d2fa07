/*
 * Takes the host and port out of an address with GLib and joins them as "host:port", with brackets
 * put back around an IPv6 host that lost them.
 */
#include "text/dialog_host.h"

#include <glib.h>

namespace tarvenna::text {

std::string DialogHost(std::string_view host, int port) {
  if (host.empty()) return "";
  // GLib hands out an IPv6 host without its brackets; WebKit with them.
  const bool bare_ipv6 = host.find(':') != std::string_view::npos && host.front() != '[';
  std::string named;
  if (bare_ipv6) named += '[';
  named += host;
  if (bare_ipv6) named += ']';
  // GLib reports -1 when the address names no port; a port of 0 is still written out.
  if (port >= 0) {
    named += ':';
    named += std::to_string(port);
  }
  return named;
}

std::string DialogHostOf(std::string_view address) {
  const std::string whole(address);
  GUri* uri = g_uri_parse(whole.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (!uri) return "";
  const char* host = g_uri_get_host(uri);
  std::string named = DialogHost(host ? host : "", g_uri_get_port(uri));
  g_uri_unref(uri);
  return named;
}

}  // namespace tarvenna::text
