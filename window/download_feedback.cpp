// What the window shows of its component's loading: the status text, the
// progress bar, the caption, and the address of the page shown.

#include "window/browser_window.h"
#include "window/texts.h"

namespace tarvenna::window {

void BrowserWindow::WebBrowser1_DownloadBegin() {
  StatusBar1().SetText(texts::kDownloading);
  UpdateCaption();
}

// A finished download sets the value 100 in the bar's own units: full on
// the scale of 100 the engine reports, a quarter full on a scale of 400.
void BrowserWindow::WebBrowser1_DownloadComplete() {
  StatusBar1().SetText(texts::kDownloaded);
  ProgressBar1().SetValue(100.0f);
  UpdateCaption();
}

// The scale follows every report with a maximum; the value only reports
// that fit in it.
void BrowserWindow::WebBrowser1_ProgressChange(std::int32_t Progress, std::int32_t ProgressMax) {
  if (ProgressMax == 0) return;
  ProgressBar1().SetMax(static_cast<float>(ProgressMax));
  if (Progress == -1) return;
  if (Progress > ProgressMax) return;
  ProgressBar1().SetValue(static_cast<float>(Progress));
}

// What the user is typing stays: a page whose title keeps changing would
// otherwise wipe it, and Enter would open the wrong address.
void BrowserWindow::WebBrowser1_TitleChange(const std::string& /*Text*/) {
  if (!Combo1().UserEditing()) Combo1().SetText(WebBrowser1().LocationURL());
}

}  // namespace tarvenna::window
