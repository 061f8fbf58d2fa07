#pragma once
// How a dialog names the host that asks, in its title.

#include <string>
#include <string_view>

namespace tarvenna::text {

// "127.0.0.1:8080", "example.org" (port -1: none given). An IPv6 address
// keeps its brackets, as in an address, so that its port stands apart:
// "[::1]:8080", not "::1:8080". No host gives "".
std::string DialogHost(std::string_view host, int port);

// The host of a page's address, so named; "" for an address without one
// (a file, about:blank) or one that is no address at all.
std::string DialogHostOf(std::string_view address);

}  // namespace tarvenna::text
