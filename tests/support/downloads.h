#pragma once
// Downloads as the tests follow them: the notices over a window's page as
// the user sees them, the save chooser answered, WebKit's own word on how
// each download ended, and the files in a folder.

#include <filesystem>
#include <string>
#include <vector>

#include "window/browser_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitWebContext WebKitWebContext;

namespace tarvenna::testing {

// One download's line over the page.
struct DownloadNotice {
  GtkWidget* line;
  std::string text;    // "正在下载：big.zip", "已下载：big.zip"
  std::string detail;  // what has arrived, while it runs; else empty
  GtkWidget* stop;     // its 取消, while it is there; else null
};

// The download notices on screen over the window's page, top first.
std::vector<DownloadNotice> DownloadNotices(window::BrowserWindow& window);
// The text of the only one, with its detail after a space; "" when none
// is on screen, and every text, one after another, when there are more.
std::string NoticeText(window::BrowserWindow& window);

// Saves the open chooser's file as name in dir, once it has read its folder.
void SaveAs(const std::filesystem::path& dir, const std::string& name);

// Every regular file under dir.
std::vector<std::filesystem::path> FilesUnder(const std::filesystem::path& dir);
// A folder of the test's own, empty, removed again when its holder goes.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name);
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Counts into *count each download of the context, from now on, that
// ends as cancelled (as one the engine refuses to ask about does).
void CountCancelledDownloads(WebKitWebContext* context, int* count);

// What WebKit says of the downloads of a context, from now on.
class DownloadRecorder {
 public:
  explicit DownloadRecorder(WebKitWebContext* context);
  ~DownloadRecorder();
  DownloadRecorder(const DownloadRecorder&) = delete;
  DownloadRecorder& operator=(const DownloadRecorder&) = delete;

  struct Download {
    WebKitDownload* download;  // one reference
    bool finished = false;
    bool failed = false;
    bool cancelled = false;
    std::uint64_t received = 0;
  };
  // Started so far, first first.
  const std::vector<Download*>& All() const { return all_; }
  // The last started, or null.
  Download* Last() const { return all_.empty() ? nullptr : all_.back(); }

 private:
  static void Started(WebKitWebContext*, WebKitDownload* download, gpointer self);

  WebKitWebContext* context_;
  std::vector<Download*> all_;
};

}  // namespace tarvenna::testing
