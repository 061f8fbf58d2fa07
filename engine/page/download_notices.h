#pragma once
// How a download goes, over the page that started it: while it runs, a
// line names the file, says how much has arrived (of how much, when the
// server said) and offers 取消, which stops it; once the file has been
// saved, or the download has failed, the line says so and goes by itself
// a few seconds later. A download the user cancelled, or the browser
// refused, goes without a word: the user knows. Each download has a line
// of its own, and nothing is kept afterwards.

typedef struct _WebKitDownload WebKitDownload;

namespace tarvenna::engine::page {

class PageHost;

// The host's page shows the notices of its view's downloads.
void ShowDownloadNotices(PageHost& host);

enum class DownloadStage { kRunning, kSaved, kFailed, kCancelled };

// Tells how download goes over its view's page, if that page is still
// there.
void NoticeDownload(WebKitDownload* download, DownloadStage stage);

}  // namespace tarvenna::engine::page
