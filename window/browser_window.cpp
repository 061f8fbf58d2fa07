#include "window/browser_window.h"

#include <string>
#include <string_view>

#include <glib.h>
#include <glibmm/main.h>
#include <gtkmm/application.h>

#include "toolkit/pictures.h"
#include "toolkit/style.h"
#include "toolkit/units.h"
#include "window/layout.h"
#include "window/texts.h"

namespace tarvenna::window {
namespace {

using toolkit::TwipsToPixels;

Gdk::Rectangle Pixels(const layout::Rect& r) {
  return Gdk::Rectangle(TwipsToPixels(r.left), TwipsToPixels(r.top), TwipsToPixels(r.width),
                        TwipsToPixels(r.height));
}

Glib::RefPtr<Gdk::Pixbuf> PictureOf(const layout::Button& button) {
  return button.picture ? toolkit::BundledPicture(button.picture) : Glib::RefPtr<Gdk::Pixbuf>();
}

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

struct BrowserWindow::Controls {
  explicit Controls(engine::ComponentFactory& factory)
      : Command1(layout::kCommand1.text, PictureOf(layout::kCommand1)),
        Command2(layout::kCommand2.text, PictureOf(layout::kCommand2)),
        Command3(layout::kCommand3.text, PictureOf(layout::kCommand3)),
        Command4(layout::kCommand4.text, PictureOf(layout::kCommand4)),
        Command5(layout::kCommand5.text, PictureOf(layout::kCommand5)),
        Command6(layout::kCommand6.text, PictureOf(layout::kCommand6)),
        WebBrowser1(factory.CreateComponent()) {}

  toolkit::Surface Form;
  toolkit::PictureButton Command1, Command2, Command3, Command4, Command5;
  toolkit::ComboBox Combo1;
  toolkit::PictureButton Command6;
  std::unique_ptr<engine::BrowserComponent> WebBrowser1;
  toolkit::StatusBar StatusBar1;
  toolkit::ProgressBar ProgressBar1;
};

BrowserWindow& BrowserWindow::Create(engine::ComponentFactory& factory) {
  return *new BrowserWindow(factory);
}

BrowserWindow::BrowserWindow(engine::ComponentFactory& factory) : factory_(factory) {}

BrowserWindow::~BrowserWindow() { controls_.reset(); }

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
  maximize();

  toolkit::InstallStyle();
  auto controls = std::make_unique<Controls>(factory_);
  toolkit::Surface& form = controls->Form;
  const std::pair<toolkit::PictureButton*, const layout::Button*> buttons[] = {
      {&controls->Command1, &layout::kCommand1}, {&controls->Command2, &layout::kCommand2},
      {&controls->Command3, &layout::kCommand3}, {&controls->Command4, &layout::kCommand4},
      {&controls->Command5, &layout::kCommand5}, {&controls->Command6, &layout::kCommand6},
  };
  for (auto [button, entry] : buttons) button->set_name(entry->name);
  for (int i = 0; i < 5; ++i) form.Place(*buttons[i].first, Pixels(buttons[i].second->rect));
  controls->Combo1.set_name("Combo1");
  form.Place(controls->Combo1, Pixels(layout::kCombo1));
  form.Place(controls->Command6, Pixels(layout::kCommand6.rect));
  Gtk::Widget& page = controls->WebBrowser1->Widget();
  page.set_name("WebBrowser1");
  form.Place(page, Pixels(layout::kWebBrowser1));
  controls->StatusBar1.set_name("StatusBar1");
  form.DockBottom(controls->StatusBar1, TwipsToPixels(layout::kStatusBar1Height));
  controls->ProgressBar1.set_name("ProgressBar1");
  form.Place(controls->ProgressBar1, Pixels(layout::kProgressBar1));
  for (const layout::Line& line : layout::kLines)
    form.AddLine(TwipsToPixels(line.x), TwipsToPixels(line.y1), TwipsToPixels(line.y2), line.system_color);

  controls->Command1.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command1_Click));
  controls->Command2.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command2_Click));
  controls->Command3.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command3_Click));
  controls->Command4.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command4_Click));
  controls->Command5.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command5_Click));
  controls->Command6.signal_clicked().connect(sigc::mem_fun(*this, &BrowserWindow::Command6_Click));
  controls->Combo1.Click.connect(sigc::mem_fun(*this, &BrowserWindow::Combo1_Click));
  controls->Combo1.KeyDown.connect(sigc::mem_fun(*this, &BrowserWindow::Combo1_KeyDown));
  engine::BrowserComponent& browser = *controls->WebBrowser1;
  browser.DownloadBegin.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_DownloadBegin));
  browser.DownloadComplete.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_DownloadComplete));
  browser.ProgressChange.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_ProgressChange));
  browser.TitleChange.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_TitleChange));
  browser.NewWindow2.connect(sigc::mem_fun(*this, &BrowserWindow::WebBrowser1_NewWindow2));

  add(form);
  form.show_all();
  controls_ = std::move(controls);
  Form_Load();
}

void BrowserWindow::Show() {
  Load();
  // The application runs until its last window is closed.
  if (!get_application())
    if (auto app = Glib::RefPtr<Gtk::Application>::cast_dynamic(Gio::Application::get_default()))
      app->add_window(*this);
  maximize();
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

toolkit::Surface& BrowserWindow::Form() { return Load(), controls_->Form; }
toolkit::PictureButton& BrowserWindow::Command1() { return Load(), controls_->Command1; }
toolkit::PictureButton& BrowserWindow::Command2() { return Load(), controls_->Command2; }
toolkit::PictureButton& BrowserWindow::Command3() { return Load(), controls_->Command3; }
toolkit::PictureButton& BrowserWindow::Command4() { return Load(), controls_->Command4; }
toolkit::PictureButton& BrowserWindow::Command5() { return Load(), controls_->Command5; }
toolkit::ComboBox& BrowserWindow::Combo1() { return Load(), controls_->Combo1; }
toolkit::PictureButton& BrowserWindow::Command6() { return Load(), controls_->Command6; }
engine::BrowserComponent& BrowserWindow::WebBrowser1() { return Load(), *controls_->WebBrowser1; }
toolkit::StatusBar& BrowserWindow::StatusBar1() { return Load(), controls_->StatusBar1; }
toolkit::ProgressBar& BrowserWindow::ProgressBar1() { return Load(), controls_->ProgressBar1; }

}  // namespace tarvenna::window
