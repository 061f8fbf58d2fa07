#pragma once
// What the engine says: when it refuses a request, in the dialogs and
// notices it shows for pages, and why a page could not be opened.

namespace tarvenna::engine::messages {

inline constexpr const char* kNoPageBack = "没有可后退的页面";
inline constexpr const char* kNoPageForward = "没有可前进的页面";

inline constexpr const char* kSaveTitle = "保存文件";
inline constexpr const char* kSave = "保存(_S)";
inline constexpr const char* kCancel = "取消(_C)";
inline constexpr const char* kOk = "确定(_O)";

// A file offered for saving whose server gave it no name a file can
// have: "下载.zip".
inline constexpr const char* kUnnamedDownload = "下载";

// How a download goes: while it runs, before its name, then what has
// arrived "1.2 MB / 10 MB" and the button that stops it; how it ended,
// before its name.
inline constexpr const char* kDownloading = "正在下载：";
inline constexpr const char* kOfTotal = " / ";
inline constexpr const char* kStopDownload = "取消";
inline constexpr const char* kDownloaded = "已下载：";
inline constexpr const char* kDownloadFailed = "下载失败：";
// On the terminal, before the name of each download that its window's
// closing (or the program's end) cut short.
inline constexpr const char* kDownloadCutShort = "下载未完成，已取消：";

// A page's own dialogs: "127.0.0.1:8080 显示", or for a page without a host
// "此网页显示".
inline constexpr const char* kDialogFromHost = " 显示";
inline constexpr const char* kDialogFromPage = "此网页显示";
inline constexpr const char* kStopDialogs = "禁止此页面再显示对话框";
inline constexpr const char* kLeaveQuestion = "要离开此页面吗？";
inline constexpr const char* kLeaveDetail = "您所做的更改可能不会保存。";
inline constexpr const char* kLeave = "离开(_L)";
inline constexpr const char* kStay = "留下(_S)";

// A server's question for a user name and password: "127.0.0.1:8080 要求登录".
inline constexpr const char* kSignInFromHost = " 要求登录";
inline constexpr const char* kSignInToSite = "此网站要求您提供用户名和密码。";
inline constexpr const char* kSignInToProxy = "代理服务器要求您提供用户名和密码。";
inline constexpr const char* kSignInNotPrivate = "您与此网站的连接不是私密连接。";
inline constexpr const char* kSignInFailed = "用户名或密码不正确，请重试。";
inline constexpr const char* kUserName = "用户名";
inline constexpr const char* kPassword = "密码";
inline constexpr const char* kSignIn = "登录(_L)";
inline constexpr const char* kStopSignIns = "不再询问此页面";

inline constexpr const char* kPrintTitle = "打印";

inline constexpr const char* kHowToLeaveFullscreen = "按 Esc 退出全屏";

// Find in page: the field's hint and name, and what it says of the matches
// besides "2/5" (the second of five).
inline constexpr const char* kFindInPage = "在页面中查找";
inline constexpr const char* kFindNothing = "无结果";
// More matches than the field counts: "超过 1000 处", made of these around
// the number.
inline constexpr const char* kFindOverBefore = "超过 ";
inline constexpr const char* kFindOverAfter = " 处";

// The page shown in place of one that could not be opened, and its
// reasons, each in words of the browser's own.
inline constexpr const char* kErrorPageTitle = "无法打开页面";
inline constexpr const char* kErrorPageLead = "Tarvenna 无法打开这个地址：";
inline constexpr const char* kErrorPageAdvice = "请检查地址是否正确，或者稍后再试。";
inline constexpr const char* kConnectionRefused = "服务器拒绝了连接：这个地址上没有正在运行的网站，或者它不接受连接。";
inline constexpr const char* kHostNotFound = "找不到这个网址的服务器：它的主机名无法解析。请检查拼写和网络连接。";
inline constexpr const char* kTimedOut = "服务器太久没有响应，连接已超时。它可能正忙，或者暂时无法访问。";
inline constexpr const char* kNetworkUnreachable = "无法到达这个服务器所在的网络。请检查您的网络连接。";
inline constexpr const char* kConnectionClosed = "服务器没有发回完整的页面就关闭了连接。";
inline constexpr const char* kConnectionReset = "与服务器的连接被意外中断（连接被重置）。";
inline constexpr const char* kBadResponse = "服务器发回的响应无效，浏览器无法读懂它。";
inline constexpr const char* kCertificateUntrusted =
    "这个网站的安全证书不可信，可能有人在冒充它。为了保护您的信息，浏览器没有打开这个网站。";
inline constexpr const char* kSecureConnectionFailed =
    "无法与这个网站建立安全连接：它的证书不可信，或者它不支持安全连接。为了保护您的信息，浏览器没有打开这个网站。";
inline constexpr const char* kAddressRefused = "出于安全考虑，浏览器不连接这个地址或端口。";
inline constexpr const char* kAddressUnsupported = "浏览器无法打开这种地址：它无效，或者使用了浏览器不支持的协议。";
inline constexpr const char* kRedirectFailed =
    "这个网站的重定向无法完成：重定向次数过多（可能形成了循环），或者转向了无法打开的地址。";
inline constexpr const char* kFileNotFound = "找不到这个文件：它不存在，或者已被移动或删除。";
inline constexpr const char* kFileUnreadable = "无法读取这个文件：您没有读取它的权限。";
inline constexpr const char* kLoadFailed = "页面没能载入。";

// The same page, shown in place of a page whose web process ended under
// it: it crashed or was killed, or it was stopped for the memory it took.
inline constexpr const char* kCrashedTitle = "此网页已崩溃";
inline constexpr const char* kTooMuchMemoryTitle = "此网页占用内存过多，已被停止";
inline constexpr const char* kEndedPageLead = "Tarvenna 显示这个地址的网页时出了问题：";
inline constexpr const char* kCrashed = "显示这个网页的进程意外结束了，网页上的内容已经丢失。";
inline constexpr const char* kTooMuchMemory =
    "这个网页占用的内存超过了浏览器为每个网页设定的上限。为了不让整台电脑变慢，浏览器停止了它。";
inline constexpr const char* kEndedPageAdvice = "您可以重新加载这个网页。如果问题再次出现，请稍后再试。";

// Every text above, for the check at start that the desktop's fonts can
// draw them.
inline constexpr const char* kAll[] = {
    kNoPageBack, kNoPageForward, kSaveTitle, kSave, kCancel, kOk, kUnnamedDownload, kDownloading, kOfTotal,
    kStopDownload, kDownloaded, kDownloadFailed, kDownloadCutShort,
    kDialogFromHost, kDialogFromPage, kStopDialogs, kLeaveQuestion, kLeaveDetail, kLeave, kStay,
    kSignInFromHost, kSignInToSite, kSignInToProxy, kSignInNotPrivate, kSignInFailed, kUserName, kPassword,
    kSignIn, kStopSignIns, kPrintTitle, kHowToLeaveFullscreen, kFindInPage, kFindNothing, kFindOverBefore,
    kFindOverAfter, kErrorPageTitle, kErrorPageLead, kErrorPageAdvice, kConnectionRefused, kHostNotFound, kTimedOut, kNetworkUnreachable,
    kConnectionClosed, kConnectionReset, kBadResponse, kCertificateUntrusted, kSecureConnectionFailed,
    kAddressRefused, kAddressUnsupported, kRedirectFailed, kFileNotFound, kFileUnreadable, kLoadFailed,
    kCrashedTitle, kTooMuchMemoryTitle, kEndedPageLead, kCrashed, kTooMuchMemory, kEndedPageAdvice};

}  // namespace tarvenna::engine::messages
