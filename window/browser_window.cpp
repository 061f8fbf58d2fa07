/*
 * Builds the browser window on first use and routes the events of its controls and component to
 * the handler methods. Every control accessor goes through EnsureLoaded, so touching one on a
 * fresh window first runs the whole of Load, ending with the start-up steps in Form_Load. A
 * non-null controls_ marks the window as loaded; Load sets it midway, because its later steps use
 * the same accessors.
 */
#include "window/browser_window.h"

#include <string>

#include "text/caption.h"
#include "toolkit/style.h"
#include "toolkit/units.h"
#include "window/controls.h"
#include "window/layout.h"
#include "window/texts.h"

namespace tarvenna::window {

using toolkit::TwipsToPixels;

// The caller must not delete the window: once it is hidden, TopWindow deletes it from an idle
// callback.
BrowserWindow& BrowserWindow::Create(engine::ComponentFactory& factory) {
  return *new BrowserWindow(factory);
}

BrowserWindow::BrowserWindow(engine::ComponentFactory& factory) : factory_(factory) {}

// Defined here because destroying controls_ needs the full Controls type, which the header only
// declares. controls_ goes before the TopWindow destructor destroys the GTK window, so the
// component's widget leaves the surface while the window still exists.
BrowserWindow::~BrowserWindow() = default;

void BrowserWindow::Load() {
  if (controls_) return;

  SetCaption(texts::kCaption);
  SetIcon(layout::kIcon);
  SetRestoredSize(TwipsToPixels(layout::kRestoredWidth), TwipsToPixels(layout::kRestoredHeight));
  Maximize();  // the state it is shown in

  toolkit::InstallStyle();
  // Must come before the first accessor below: with controls_ still null, that accessor would call
  // Load again, and so on without end. If building the controls throws, controls_ stays null and
  // the next call starts over.
  controls_ = std::make_unique<Controls>(factory_);

  // The window's handlers live as long as its controls and component.
  Command1().Clicked.Connect([this] { Command1_Click(); });
  Command2().Clicked.Connect([this] { Command2_Click(); });
  Command3().Clicked.Connect([this] { Command3_Click(); });
  Command4().Clicked.Connect([this] { Command4_Click(); });
  Command5().Clicked.Connect([this] { Command5_Click(); });
  Command6().Clicked.Connect([this] { Command6_Click(); });
  Combo1().Click.Connect([this] { Combo1_Click(); });
  Combo1().KeyDown.Connect([this](std::int16_t key, std::int16_t shift) { Combo1_KeyDown(key, shift); });
  engine::BrowserComponent& browser = WebBrowser1();
  browser.DownloadBegin.Connect([this] { WebBrowser1_DownloadBegin(); });
  browser.DownloadComplete.Connect([this] { WebBrowser1_DownloadComplete(); });
  browser.ProgressChange.Connect(
      [this](std::int32_t progress, std::int32_t max) { WebBrowser1_ProgressChange(progress, max); });
  browser.TitleChange.Connect([this](const std::string& text) { WebBrowser1_TitleChange(text); });
  browser.NewWindow2.Connect([this](std::shared_ptr<engine::AutomationObject>& pp_disp, bool& cancel) {
    WebBrowser1_NewWindow2(pp_disp, cancel);
  });
  ListenForAddressKeys();
  ListenForFullscreenKeys();

  SetContent(Form());
  controls_->ShowAll();
  // Comes last so that events of the first navigation find their handlers connected. If it throws,
  // controls_ is already set, so a later Load returns at once and does not repeat it.
  Form_Load();
}

void BrowserWindow::Show() {
  Load();
  Present();
}

void BrowserWindow::Form_Load() {
  Combo1().SetText("");
  StatusBar1().SetSingleText(true);
  Form().BringToFront(ProgressBar1());
  WebBrowser1().GoHome();
}

void BrowserWindow::UpdateCaption() {
  const std::string name = WebBrowser1().LocationName();
  SetCaption(text::CaptionName(name) + texts::kCaptionSuffix);
}

Controls& BrowserWindow::EnsureLoaded() {
  Load();
  return *controls_;
}

toolkit::Surface& BrowserWindow::Form() { return EnsureLoaded().Form(); }
engine::BrowserComponent& BrowserWindow::WebBrowser1() { return EnsureLoaded().WebBrowser1(); }

// Widget must be the type Controls::Make builds for the row's kind, such as PictureButton for
// kButton.
template <typename Widget>
Widget& BrowserWindow::Control(std::size_t row) {
  return EnsureLoaded().At<Widget>(row);
}

toolkit::PictureButton& BrowserWindow::Command1() { return Control<toolkit::PictureButton>(layout::Row("Command1")); }
toolkit::PictureButton& BrowserWindow::Command2() { return Control<toolkit::PictureButton>(layout::Row("Command2")); }
toolkit::PictureButton& BrowserWindow::Command3() { return Control<toolkit::PictureButton>(layout::Row("Command3")); }
toolkit::PictureButton& BrowserWindow::Command4() { return Control<toolkit::PictureButton>(layout::Row("Command4")); }
toolkit::PictureButton& BrowserWindow::Command5() { return Control<toolkit::PictureButton>(layout::Row("Command5")); }
toolkit::ComboBox& BrowserWindow::Combo1() { return Control<toolkit::ComboBox>(layout::Row("Combo1")); }
toolkit::PictureButton& BrowserWindow::Command6() { return Control<toolkit::PictureButton>(layout::Row("Command6")); }
toolkit::StatusBar& BrowserWindow::StatusBar1() { return Control<toolkit::StatusBar>(layout::Row("StatusBar1")); }
toolkit::ProgressBar& BrowserWindow::ProgressBar1() {
  return Control<toolkit::ProgressBar>(layout::Row("ProgressBar1"));
}

}  // namespace tarvenna::window
