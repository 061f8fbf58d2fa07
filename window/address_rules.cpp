/*
 * Trims the typed text first, then has the engine complete the rest.
 */
#include "window/address_rules.h"

#include "engine/address.h"

namespace tarvenna::window {

std::string CompleteAddress(std::string_view typed) {
  return engine::LoadableAddress(engine::TrimWhiteSpace(typed));
}

}  // namespace tarvenna::window
