#pragma once
// How a download ended: once a file has been saved, or its download has
// failed, a short notice over the page that started it says so and goes
// by itself a few seconds later. A download the user cancelled, or the
// browser refused, ends without a word: the user knows. Nothing is kept
// afterwards.

typedef struct _WebKitDownload WebKitDownload;

namespace tarvenna::engine::page {

class PageHost;

// The host's page shows the notices of its view's downloads.
void ShowDownloadNotices(PageHost& host);

// download, just started, tells how it ended over its view's page, if
// that page is still there then.
void NoticeDownloadEnd(WebKitDownload* download);

}  // namespace tarvenna::engine::page
