#pragma once
// What the engine says when it refuses a request.

namespace tarvenna::engine::messages {

inline constexpr const char* kNoPageBack = "没有可后退的页面";
inline constexpr const char* kNoPageForward = "没有可前进的页面";

}  // namespace tarvenna::engine::messages
