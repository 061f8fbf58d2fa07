#pragma once
// The engine's downloads, each from its start to its end. A download goes
// with the window that started it, and every one still running goes when
// the program ends: none writes on with no window left to show it or stop
// it, and no part of one outlives the program. A download that ends short
// of the length its server declared has failed, and leaves nothing under
// its name: with "Connection: close", libsoup takes the server's close for
// the end of the body, and WebKit then finishes a download cut off
// half-way as if it were whole.
//
// What WebKit cannot tell apart: a chunked body that the server ends
// cleanly between two chunks, without the last, empty one, reaches WebKit
// as a whole body (libsoup takes the end of the connection there for the
// body's end) and is saved. One cut within a chunk fails.

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/signal.h"

typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::engine::page {

class RunningDownloads {
 public:
  // Follows every download the context starts.
  explicit RunningDownloads(WebKitWebContext* context);
  // Cancels those still running.
  ~RunningDownloads();
  RunningDownloads(const RunningDownloads&) = delete;
  RunningDownloads& operator=(const RunningDownloads&) = delete;

  // Cancels the downloads that view started: its window is closing.
  void CancelFrom(WebKitWebView* view);
  // Cancels every download still running: the program is ending. Their
  // files are removed as it ends, whether or not WebKit has done so by
  // then.
  void CancelAll();

  // A download that had begun its file is cancelled with its window or
  // with the program, not by the user: its name, shown safely.
  base::Signal<void(const std::string& name)> CutShort;

 private:
  struct Running;
  struct Trampolines;

  void Started(WebKitDownload* download);
  void CancelAll(const std::function<bool(WebKitDownload*)>& which);
  void Finished(Running* running);

  WebKitWebContext* context_;
  std::list<std::unique_ptr<Running>> running_;
};

// How long the download's server said its body is, in bytes; 0 when it
// did not say, or gave the length of the body as it came encoded
// (compressed), which is not what is saved.
std::uint64_t DeclaredLength(WebKitDownload* download);

// The file's name as the user chose it, or as the server suggested it
// when the download ended before there was a choice; shown safely.
std::string NameOf(WebKitDownload* download);

}  // namespace tarvenna::engine::page
