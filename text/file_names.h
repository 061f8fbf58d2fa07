#pragma once
// The name a file from a server is offered under for saving.

#include <string>

namespace tarvenna::text {

// The server's suggested name when it is one a file can have, or else
// stem with the extension the desktop's type database gives the file's
// MIME type ("下载.zip"; just stem for a type without one). Not a name:
// nothing, or only dots, path separators and blanks.
std::string NameToSaveAs(const std::string& suggested, const std::string& mime_type, const std::string& stem);

// The usual extension of files of a MIME type, as the desktop's type
// database (shared-mime-info, where GIO reads it) names it first, without
// the dot; empty when it names none.
std::string ExtensionOf(const std::string& mime_type);

}  // namespace tarvenna::text
