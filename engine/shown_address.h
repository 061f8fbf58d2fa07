#pragma once
// An address as people read it, which is how the browser shows the address
// of a page: a host name in its own script where WebKit finds it safe to
// show (an IDN look-alike of a Latin name keeps its xn-- form), UTF-8 in
// the path, query and fragment decoded, and never a user name or password
// (http://www.bank.example.com:pw@127.0.0.1/ would hide the real host
// behind a made-up one). What is shown, entered again, opens the same page:
// where the readable form would not come back as the same address, the
// address is shown as WebKit holds it.

#include <string>
#include <string_view>

namespace tarvenna::engine {

// address: as WebKit holds it (webkit_web_view_get_uri); "" stays "".
std::string ShownAddress(std::string_view address);

}  // namespace tarvenna::engine
