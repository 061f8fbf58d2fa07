#pragma once
// Every text the window shows.

namespace tarvenna::window::texts {

inline constexpr const char* kCaption = "Tarvenna";
// Brings its own leading space and dash, since UpdateCaption appends it directly.
inline constexpr const char* kCaptionSuffix = " - Tarvenna";

inline constexpr const char* kBack = "后退";
inline constexpr const char* kForward = "前进";
inline constexpr const char* kRefresh = "刷新";
inline constexpr const char* kStop = "停止";
inline constexpr const char* kHome = "主页";
inline constexpr const char* kGo = "转到";

inline constexpr const char* kDownloading = "正在下载....";
inline constexpr const char* kDownloaded = "下载完成";

// What the address box and the progress bar are called for the desktop's
// accessibility tools, which show nothing else of them by name.
inline constexpr const char* kAddressBoxName = "地址";
inline constexpr const char* kProgressBarName = "下载进度";

// Every text above, for the check at start that the desktop's fonts can
// draw them.
inline constexpr const char* kAll[] = {kCaption, kCaptionSuffix, kBack, kForward, kRefresh, kStop,
                                       kHome, kGo, kDownloading, kDownloaded, kAddressBoxName, kProgressBarName};

}  // namespace tarvenna::window::texts
