#pragma once
// What the engine says: when it refuses a request, and in the dialogs and
// notices it shows for pages.

namespace tarvenna::engine::messages {

inline constexpr const char* kNoPageBack = "没有可后退的页面";
inline constexpr const char* kNoPageForward = "没有可前进的页面";

inline constexpr const char* kSaveTitle = "保存文件";
inline constexpr const char* kSave = "保存(_S)";
inline constexpr const char* kCancel = "取消(_C)";
inline constexpr const char* kOk = "确定(_O)";

// A page's own dialogs: "127.0.0.1:8080 显示", or for a page without a host
// "此网页显示".
inline constexpr const char* kDialogFromHost = " 显示";
inline constexpr const char* kDialogFromPage = "此网页显示";
inline constexpr const char* kStopDialogs = "禁止此页面再显示对话框";
inline constexpr const char* kLeaveQuestion = "要离开此页面吗？";
inline constexpr const char* kLeaveDetail = "您所做的更改可能不会保存。";
inline constexpr const char* kLeave = "离开(_L)";
inline constexpr const char* kStay = "留下(_S)";

inline constexpr const char* kPrintTitle = "打印";

inline constexpr const char* kHowToLeaveFullscreen = "按 Esc 退出全屏";

}  // namespace tarvenna::engine::messages
