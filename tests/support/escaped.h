#pragma once
// Text with every byte shown, so that a failing case with odd bytes can be
// told apart: printable ASCII as it is, anything else as \xHH.

#include <cstdio>
#include <string>

namespace tarvenna::testing {

inline std::string Escaped(const std::string& text) {
  std::string shown;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      shown += static_cast<char>(c);
    } else {
      char code[5];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      shown += code;
    }
  }
  return shown;
}

}  // namespace tarvenna::testing
