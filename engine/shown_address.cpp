#include "engine/shown_address.h"

#include <glib.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "text/address.h"

namespace tarvenna::engine {
namespace {

// Where an address's parts lie: its scheme ends before scheme_end (at the
// colon), and when it has a host the authority (user, host, port) runs
// from authority to authority_end; otherwise both are npos.
struct Parts {
  std::size_t scheme_end = std::string_view::npos;
  std::size_t authority = std::string_view::npos;
  std::size_t authority_end = std::string_view::npos;
};

Parts PartsOf(std::string_view address) {
  Parts parts;
  if (address.empty() || !g_ascii_isalpha(address.front())) return parts;
  std::size_t at = 1;
  while (at < address.size() &&
         (g_ascii_isalnum(address[at]) || address[at] == '+' || address[at] == '-' || address[at] == '.'))
    ++at;
  if (at == address.size() || address[at] != ':') return parts;
  parts.scheme_end = at;
  if (address.substr(at + 1, 2) != "//") return parts;
  parts.authority = at + 3;
  parts.authority_end = address.find_first_of("/?#", parts.authority);
  if (parts.authority_end == std::string_view::npos) parts.authority_end = address.size();
  return parts;
}

// The address without "user:password@". WebKit writes an "@" inside the
// user name or password as %40, so the last one ends them.
std::string WithoutUserInfo(std::string_view address) {
  const Parts parts = PartsOf(address);
  std::string result(address);
  if (parts.authority == std::string_view::npos) return result;
  const std::string_view authority = address.substr(parts.authority, parts.authority_end - parts.authority);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) result.erase(parts.authority, at + 1);
  return result;
}

// text with each byte beyond ASCII written as %XX, as WebKit writes the
// path, query and fragment of an address it is given.
void AppendEncoded(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      out += c;
      continue;
    }
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
  }
}

// The address WebKit makes of shown when a user enters it, as far as
// showing it changed it: the host back in its xn-- form, the rest encoded
// again. "" when the host has no such form.
std::string ReadBack(std::string_view shown) {
  const Parts parts = PartsOf(shown);
  std::string address;
  if (parts.authority == std::string_view::npos) {
    AppendEncoded(address, shown);
    return address;
  }
  const std::string_view authority = shown.substr(parts.authority, parts.authority_end - parts.authority);
  // A port follows the host, and an IPv6 host has colons of its own.
  const std::size_t closing = !authority.empty() && authority.front() == '[' ? authority.find(']') : 0;
  const std::size_t colon = authority.find(':', closing == std::string_view::npos ? 0 : closing);
  const std::string host(authority.substr(0, colon));
  address.append(shown.substr(0, parts.authority));
  if (g_str_is_ascii(host.c_str())) {
    address += host;
  } else {
    std::unique_ptr<char, decltype(&g_free)> ascii(g_hostname_to_ascii(host.c_str()), g_free);
    if (!ascii) return "";
    address += ascii.get();
  }
  if (colon != std::string_view::npos) address.append(authority.substr(colon));
  AppendEncoded(address, shown.substr(parts.authority_end));
  return address;
}

}  // namespace

std::string ShownAddress(std::string_view address) {
  const std::string held = WithoutUserInfo(address);
  if (held.empty()) return held;
  std::unique_ptr<char, decltype(&g_free)> readable(webkit_uri_for_display(held.c_str()), g_free);
  if (!readable) return held;
  const std::string shown(readable.get());
  // Entered again, white space at the ends would go, and a character that
  // WebKit shows composed otherwise than the address has it (é as one
  // character for e and an accent) would make another address.
  if (text::TrimWhiteSpace(shown) != shown || ReadBack(shown) != held) return held;
  return shown;
}

}  // namespace tarvenna::engine
