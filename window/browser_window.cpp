#include "window/browser_window.h"

#include <string>
#include <string_view>

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include "toolkit/pictures.h"
#include "toolkit/style.h"
#include "toolkit/units.h"
#include "window/controls.h"
#include "window/layout.h"
#include "window/texts.h"

namespace tarvenna::window {
namespace {

using toolkit::TwipsToPixels;

// A page's name as the caption shows it. Bidi formatting characters in it
// would reorder what follows them, our " - Tarvenna" too (a right-to-left
// override turned it into "annevraT - "): such a name is isolated, with
// every embedding, override and isolate of its own closed inside, and a
// stray closing one dropped. Control characters go. Any other name is
// shown exactly as it is.
std::string ShownName(const std::string& name) {
  if (!g_utf8_validate(name.data(), static_cast<gssize>(name.size()), nullptr)) return name;
  constexpr const char* kFirstStrongIsolate = "\u2068";
  constexpr const char* kPopDirectionalIsolate = "\u2069";
  constexpr const char* kPopDirectionalFormatting = "\u202C";
  std::string shown;
  std::string open;  // 'E' for an embedding or override, 'I' for an isolate
  bool formatted = false;
  for (const char* p = name.data(); p < name.data() + name.size(); p = g_utf8_next_char(p)) {
    const gunichar c = g_utf8_get_char(p);
    const std::string_view character(p, static_cast<std::size_t>(g_utf8_next_char(p) - p));
    if (g_unichar_iscntrl(c)) continue;
    if (c >= 0x202A && c <= 0x202E) {
      formatted = true;
      if (c != 0x202C) {
        open += 'E';
      } else if (!open.empty() && open.back() == 'E') {
        open.pop_back();
      } else {
        continue;
      }
    } else if (c >= 0x2066 && c <= 0x2069) {
      formatted = true;
      if (c != 0x2069) {
        open += 'I';
      } else if (const auto isolate = open.rfind('I'); isolate != std::string::npos) {
        open.erase(isolate);  // closing an isolate closes what opened inside it
      } else {
        continue;
      }
    }
    shown += character;
  }
  if (!formatted) return shown;
  for (auto it = open.rbegin(); it != open.rend(); ++it)
    shown += *it == 'E' ? kPopDirectionalFormatting : kPopDirectionalIsolate;
  return kFirstStrongIsolate + shown + kPopDirectionalIsolate;
}

}  // namespace

BrowserWindow& BrowserWindow::Create(engine::ComponentFactory& factory) {
  return *new BrowserWindow(factory);
}

BrowserWindow::BrowserWindow(engine::ComponentFactory& factory) : factory_(factory) {}

BrowserWindow::~BrowserWindow() = default;

// Closing hides a window; it goes once GTK is done with the close.
void BrowserWindow::on_hide() {
  Gtk::Window::on_hide();
  Glib::signal_idle().connect_once([this] { delete this; });
}

void BrowserWindow::Load() {
  if (controls_) return;

  set_title(texts::kCaption);
  set_icon(toolkit::BundledPicture(layout::kIcon));
  set_default_size(TwipsToPixels(layout::kRestoredWidth), TwipsToPixels(layout::kRestoredHeight));
  maximize();  // the state it is shown in

  toolkit::InstallStyle();
  controls_ = std::make_unique<Controls>(factory_);

  Command1().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command1_Click));
  Command2().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command2_Click));
  Command3().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command3_Click));
  Command4().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command4_Click));
  Command5().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command5_Click));
  Command6().signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command6_Click));
  Combo1().Click.connect(sigc::mem_fun(*this, &BrowserWindow::Combo1_Click));
  Combo1().KeyDown.connect(sigc::mem_fun(*this, &BrowserWindow::Combo1_KeyDown));
  engine::BrowserComponent& browser = WebBrowser1();
  browser.DownloadBegin.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_DownloadBegin));
  browser.DownloadComplete.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_DownloadComplete));
  browser.ProgressChange.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_ProgressChange));
  browser.TitleChange.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_TitleChange));
  browser.NewWindow2.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_NewWindow2));
  ListenForAddressKeys();

  add(Form());
  Form().show_all();
  Form_Load();
}

void BrowserWindow::Show() {
  Load();
  // The application runs until its last window is closed.
  if (!get_application())
    if (auto app = Glib::RefPtr<Gtk::Application>::cast_dynamic(Gio::Application::get_default()))
      app->add_window(*this);
  show();
}

void BrowserWindow::Form_Load() {
  Combo1().SetText("");
  StatusBar1().SetSingleText(true);
  Form().BringToFront(ProgressBar1());
  WebBrowser1().GoHome();
}

void BrowserWindow::UpdateCaption() {
  const std::string name = WebBrowser1().LocationName();
  set_title(ShownName(name) + texts::kCaptionSuffix);
}

Controls& BrowserWindow::EnsureLoaded() {
  Load();
  return *controls_;
}

toolkit::Surface& BrowserWindow::Form() { return EnsureLoaded().Form(); }
engine::BrowserComponent& BrowserWindow::WebBrowser1() { return EnsureLoaded().WebBrowser1(); }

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
