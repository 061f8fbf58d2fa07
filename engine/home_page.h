#pragma once
// The start page lives inside the program, under its own address scheme,
// so the first window shows something at once, offline, and asks nothing
// of the network.

#include "text/address.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace tarvenna::engine {

inline constexpr const char* kHomeAddress = "tarvenna://home/";

void RegisterHomeScheme(WebKitWebContext* context);

}  // namespace tarvenna::engine
