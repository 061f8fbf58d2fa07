#pragma once
// What the engine says when it refuses a request.

namespace tarvenna::engine::messages {

inline constexpr const char* kNoPageBack = "没有可后退的页面";
inline constexpr const char* kNoPageForward = "没有可前进的页面";

inline constexpr const char* kSaveTitle = "保存文件";
inline constexpr const char* kSave = "保存(_S)";
inline constexpr const char* kCancel = "取消(_C)";

}  // namespace tarvenna::engine::messages
