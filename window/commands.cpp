// The tool bar. Back, Forward, Refresh and Stop ignore a failing step;
// Home and Go pass a failure on to the error report.

#include "window/browser_window.h"
#include "window/guard.h"

namespace tarvenna::window {

void BrowserWindow::Command1_Click() {
  IgnoringFailure([&] { WebBrowser1().GoBack(); });
}

void BrowserWindow::Command2_Click() {
  IgnoringFailure([&] { WebBrowser1().GoForward(); });
}

void BrowserWindow::Command3_Click() {
  IgnoringFailure([&] { WebBrowser1().Refresh(); });
}

// The caption is rebuilt even when the engine refuses to stop.
void BrowserWindow::Command4_Click() {
  IgnoringFailure([&] { WebBrowser1().Stop(); });
  IgnoringFailure([&] { UpdateCaption(); });
}

void BrowserWindow::Command5_Click() { WebBrowser1().GoHome(); }

// Go sends the text as it stands: no completion, no list entry. What the
// user typed is sent, so the box may follow the page again.
void BrowserWindow::Command6_Click() {
  Combo1().EndUserEdit();
  WebBrowser1().Navigate(Combo1().Text());
}

}  // namespace tarvenna::window
