#pragma once
// The browser window: a tool bar of commands, an address box, the browser
// component that shows the pages, a status bar and a progress bar.
//
// A window is made, then loaded (its controls built and its start-up
// Form_Load run) the first time one of its controls is reached or it is
// shown. It frees itself, its controls and its component when the user
// closes it; nobody else holds it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/browser_component.h"
#include "toolkit/combo_box.h"
#include "toolkit/picture_button.h"
#include "toolkit/progress_bar.h"
#include "toolkit/status_bar.h"
#include "toolkit/surface.h"
#include "toolkit/top_window.h"

namespace tarvenna::window {

class Controls;

class BrowserWindow final : public toolkit::TopWindow {
 public:
  // A new, not yet loaded window whose component comes from factory.
  static BrowserWindow& Create(engine::ComponentFactory& factory);

  ~BrowserWindow() override;
  BrowserWindow(const BrowserWindow&) = delete;
  BrowserWindow& operator=(const BrowserWindow&) = delete;

  // Loads the window if it is not loaded yet.
  void Load();
  bool Loaded() const { return controls_ != nullptr; }
  // Loads it, then makes it visible, maximised.
  void Show();

  // The caption becomes the component's page name and " - Tarvenna".
  void UpdateCaption();

  // The controls; reaching one loads the window.
  toolkit::PictureButton& Command1();
  toolkit::PictureButton& Command2();
  toolkit::PictureButton& Command3();
  toolkit::PictureButton& Command4();
  toolkit::PictureButton& Command5();
  toolkit::ComboBox& Combo1();
  toolkit::PictureButton& Command6();
  engine::BrowserComponent& WebBrowser1();
  toolkit::StatusBar& StatusBar1();
  toolkit::ProgressBar& ProgressBar1();
  // The surface the controls and the separator lines lie on.
  toolkit::Surface& Form();

  // Start-up.
  void Form_Load();
  // Tool bar.
  void Command1_Click();
  void Command2_Click();
  void Command3_Click();
  void Command4_Click();
  void Command5_Click();
  void Command6_Click();
  // Address box.
  void Combo1_Click();
  void Combo1_KeyDown(std::int16_t KeyCode, std::int16_t Shift);
  // What the component reports.
  void WebBrowser1_DownloadBegin();
  void WebBrowser1_DownloadComplete();
  void WebBrowser1_ProgressChange(std::int32_t Progress, std::int32_t ProgressMax);
  void WebBrowser1_TitleChange(const std::string& Text);
  void WebBrowser1_NewWindow2(std::shared_ptr<engine::AutomationObject>& ppDisp, bool& Cancel);

 private:
  explicit BrowserWindow(engine::ComponentFactory& factory);
  // Ctrl+L, Alt+D and F6 go to the address box.
  void ListenForAddressKeys();
  // Esc gives back the screen a page took.
  void ListenForFullscreenKeys();
  // The controls, the window loaded first if it was not.
  Controls& EnsureLoaded();
  // The control of a row of the layout's table.
  template <typename Widget>
  Widget& Control(std::size_t row);

  engine::ComponentFactory& factory_;
  std::unique_ptr<Controls> controls_;
};

}  // namespace tarvenna::window
