/*
 * Follows the downloads of one web context from start to end, gives notice of their stages and
 * removes the files of failed ones. Started makes a record whose address the download's signal
 * handlers carry; they fill in its file and flags, and Finished reads these for the last notice
 * and drops the record. Cancelling only marks records and asks WebKit to stop: they leave through
 * the same Finished, or with the destructor.
 */
#include "engine/page/running_downloads.h"

#include <glib/gstdio.h>
#include <webkit2/webkit2.h>

#include <algorithm>

#include "base/failure.h"
#include "base/g_ref.h"
#include "base/g_unique.h"
#include "base/helper_processes.h"
#include "engine/page/download_notices.h"
#include "text/shown_text.h"

namespace tarvenna::engine::page {
namespace {

// Beside the file under its chosen name, which WebKit makes empty at the
// start, WebKit writes the data into one of this name, and gives it the
// chosen name once the body has ended.
constexpr const char* kPartial = ".wkdownload";

}  // namespace

// Each record is its own heap object, so its address holds as handler data while others come and
// go. The handlers must be disconnected before it is freed.
struct RunningDownloads::Running {
  RunningDownloads* downloads = nullptr;
  WebKitDownload* download = nullptr;  // one reference
  std::string file;          // where it is saved, once WebKit has made it
  bool failed = false;
  bool cancelled = false;  // by the user, or with its window or the program
};

struct RunningDownloads::Trampolines {
  static void Started(WebKitWebContext*, WebKitDownload* download, gpointer self) {
    base::FromC([&] { static_cast<RunningDownloads*>(self)->Started(download); });
  }
  static void CreatedDestination(WebKitDownload*, gchar* destination, gpointer data) {
    base::FromC([&] {
      auto* running = static_cast<Running*>(data);
      const base::GUnique<char> path(g_filename_from_uri(destination, nullptr, nullptr));
      if (path) {
        running->file = path.get();
        // Finished hands the same two names to KeepAtEnd, so a change to either name belongs in
        // both places.
        base::RemoveAtEnd(running->file);
        base::RemoveAtEnd(running->file + kPartial);
      }
      // Told even when the destination is no local path; the file name then stays empty, and
      // Finished removes nothing.
      NoticeDownload(running->download, DownloadStage::kRunning);
    });
  }
  static void ReceivedData(WebKitDownload* download, guint64, gpointer) {
    base::FromC([&] { NoticeDownload(download, DownloadStage::kRunning); });
  }
  static void Failed(WebKitDownload*, GError* error, gpointer data) {
    base::FromC([&] {
      auto* running = static_cast<Running*>(data);
      running->failed = true;
      // The error has the last word over the mark CancelAll made: a download asked to stop that
      // broke for another reason ends as failed, not cancelled.
      running->cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
    });
  }
  // After a failure too.
  static void Finished(WebKitDownload*, gpointer data) {
    base::FromC([&] {
      auto* running = static_cast<Running*>(data);
      // The record is freed in this call, so nothing may use it afterwards.
      running->downloads->Finished(running);
    });
  }
};

RunningDownloads::RunningDownloads(WebKitWebContext* context) : context_(context) {
  g_signal_connect(context_, "download-started", G_CALLBACK(Trampolines::Started), this);
}

RunningDownloads::~RunningDownloads() {
  // First of all, so that no new download gets a record while the rest are being cancelled.
  g_signal_handlers_disconnect_by_data(context_, this);
  CancelAll();
  // Those WebKit ended at once have left the list already; the others lose their handlers before
  // their records go.
  for (const std::unique_ptr<Running>& running : running_) {
    g_signal_handlers_disconnect_by_data(running->download, running.get());
    g_object_unref(running->download);
  }
}

void RunningDownloads::Started(WebKitDownload* download) {
  auto& running = running_.emplace_back(std::make_unique<Running>());
  running->downloads = this;
  running->download = WEBKIT_DOWNLOAD(g_object_ref(download));
  g_signal_connect(download, "created-destination", G_CALLBACK(Trampolines::CreatedDestination), running.get());
  g_signal_connect(download, "received-data", G_CALLBACK(Trampolines::ReceivedData), running.get());
  g_signal_connect(download, "failed", G_CALLBACK(Trampolines::Failed), running.get());
  g_signal_connect(download, "finished", G_CALLBACK(Trampolines::Finished), running.get());
}

void RunningDownloads::Finished(Running* running) {
  WebKitDownload* download = running->download;
  if (!running->failed) {
    // A body can end early without an error: 1000 bytes declared and 400 received counts as
    // failed. A declared length of 0 means unknown and skips the test.
    const std::uint64_t declared = DeclaredLength(download);
    if (declared && webkit_download_get_received_data_length(download) < declared) running->failed = true;
  }
  if (!running->file.empty()) {
    // WebKit removes what a failed download wrote, but not a body it took
    // for whole that was not.
    if (running->failed)
      for (const std::string& file : {running->file, running->file + kPartial}) g_remove(file.c_str());
    base::KeepAtEnd(running->file);
    base::KeepAtEnd(running->file + kPartial);
  }
  // One asked to stop that had ended meanwhile is saved all the same.
  NoticeDownload(download, !running->failed   ? DownloadStage::kSaved
                          : running->cancelled ? DownloadStage::kCancelled
                                               : DownloadStage::kFailed);
  // The handlers go first, as they carry the record that the next line frees; the reference is
  // dropped last, through the pointer copied at the top.
  g_signal_handlers_disconnect_by_data(download, running);
  running_.remove_if([running](const std::unique_ptr<Running>& r) { return r.get() == running; });
  g_object_unref(download);
}

void RunningDownloads::CancelAll(const std::function<bool(WebKitDownload*)>& which) {
  // WebKit may tell of the end at once, and the download then leaves the
  // list: the list is read first.
  std::vector<base::GRef<WebKitDownload>> cancelled;
  std::vector<std::string> cut_short;
  for (const std::unique_ptr<Running>& running : running_)
    if (!running->cancelled && !running->failed && which(running->download)) {
      // Marked before WebKit is asked, so a later CancelAll neither cancels it nor names it again.
      running->cancelled = true;
      // A reference of its own keeps the download alive when Finished drops the record's during
      // the cancelling.
      cancelled.push_back(base::GRef<WebKitDownload>::Share(running->download));
      // Only a download that already has a file is named, and its name is read while the record
      // surely exists.
      if (!running->file.empty()) cut_short.push_back(NameOf(running->download));
    }
  for (const auto& download : cancelled) webkit_download_cancel(download.get());
  for (const std::string& name : cut_short) CutShort(name);
}

void RunningDownloads::CancelFrom(WebKitWebView* view) {
  CancelAll([view](WebKitDownload* download) { return webkit_download_get_web_view(download) == view; });
}

void RunningDownloads::CancelAll() {
  CancelAll([](WebKitDownload*) { return true; });
}

// Gives 0 when no length can be relied on. With a Content-Encoding such as gzip, the declared
// length counts the encoded bytes, not the decoded ones, so it cannot be compared.
std::uint64_t DeclaredLength(WebKitDownload* download) {
  WebKitURIResponse* response = webkit_download_get_response(download);
  if (!response) return 0;
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
  if (encoding && g_ascii_strcasecmp(encoding, "identity") != 0) return 0;
  return webkit_uri_response_get_content_length(response);
}

std::string NameOf(WebKitDownload* download) {
  std::string name;
  if (const char* destination = webkit_download_get_destination(download)) {
    if (const base::GUnique<char> path{g_filename_from_uri(destination, nullptr, nullptr)}) {
      const base::GUnique<char> shown(g_filename_display_basename(path.get()));
      name = shown.get();
    }
  }
  // Without a destination, or with one that is no file URI, the name the response suggests stands
  // in; if that is missing too, the name stays empty.
  if (name.empty())
    if (WebKitURIResponse* response = webkit_download_get_response(download))
      if (const char* suggested = webkit_uri_response_get_suggested_filename(response)) name = suggested;
  return text::ShownSafely(name);
}

}  // namespace tarvenna::engine::page
