/*
 * Takes pictures of a weston desktop, finds a GTK window in them and sends input to it through
 * xdotool. Screenshot holds the compositor's picture in memory; Locate compares it with the
 * picture OwnPicture has the window draw of itself, and returns the place where the two agree.
 * Clicks and keys go to the X display named by TARVENNA_SEAT_DISPLAY, so they reach windows by way
 * of the compositor and not as events made up inside GTK.
 */
#include "tests/wayland/compositor.h"

#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <cairomm/context.h>
#include <cairomm/surface.h>
#include <gdk/gdk.h>
#include <gdkmm/display.h>
#include <gdkmm/monitor.h>
#include <glib/gstdio.h>
#include <glibmm/fileutils.h>
#include <glibmm/miscutils.h>
#include <glibmm/spawn.h>
#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing::wayland {
namespace {

Rgb Pixel(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y) {
  // Rows may be padded, so the row step is the rowstride and not width times channels: with a
  // rowstride of 16 and 4 channels, (2, 1) is at byte 16 + 8 = 24. The coordinates are not checked
  // and must lie inside the picture.
  const guint8* p = picture->get_pixels() + y * picture->get_rowstride() + x * picture->get_n_channels();
  return Rgb{p[0], p[1], p[2]};
}

// A pixel that is not fully opaque is blended with what lies behind the window, so its colour in
// the compositor's picture cannot be foretold and Locate leaves it out.
bool Opaque(const Glib::RefPtr<Gdk::Pixbuf>& picture, int x, int y) {
  if (!picture->get_has_alpha()) return true;
  return picture->get_pixels()[y * picture->get_rowstride() + x * picture->get_n_channels() + 3] == 255;
}

// xdotool on the X display weston takes its keyboard and pointer from.
void Seat(std::vector<std::string> arguments) {
  const char* seat = std::getenv("TARVENNA_SEAT_DISPLAY");
  if (!seat) throw std::runtime_error("no seat: run under tools/with-wayland");
  // Setting DISPLAY through env changes it for xdotool alone; this process keeps its own
  // environment.
  arguments.insert(arguments.begin(), {"env", std::string("DISPLAY=") + seat, "xdotool"});
  RunTool(arguments);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// weston-screenshooter writes its picture into the directory it runs in.
Screenshot::Screenshot() {
  char* made = g_dir_make_tmp("tarvenna-shot-XXXXXX", nullptr);
  if (!made) throw std::runtime_error("no directory for the picture");
  const std::string dir = made;
  g_free(made);
  std::string out, err;
  int status = 0;
  Glib::spawn_sync(dir, std::vector<std::string>{"weston-screenshooter"}, Glib::SPAWN_SEARCH_PATH, {}, &out, &err,
                   &status);
  std::string file;
  Glib::Dir listing(dir);
  // The directory was made for this one picture, so whatever file is in it is the picture, and its
  // name need not be known.
  for (const std::string& name : listing) file = Glib::build_filename(dir, name);
  if (!file.empty()) picture_ = Gdk::Pixbuf::create_from_file(file);
  if (!file.empty()) g_remove(file.c_str());
  g_rmdir(dir.c_str());
  if (!g_spawn_check_wait_status(status, nullptr) || !picture_)
    throw std::runtime_error("weston-screenshooter took no picture: " + err);
}

Rgb Screenshot::At(int x, int y) const { return Pixel(picture_, x, y); }

void Screenshot::Keep(const std::string& name) const { picture_->save(name + ".png", "png"); }

// GTK cannot read back a Wayland window's picture of itself, so the
// window is drawn once more, right after GTK has painted a frame: its
// layout is done then, and it draws what it has just handed over.
Glib::RefPtr<Gdk::Pixbuf> OwnPicture(Gtk::Window& window) {
  struct Capture {
    GtkWidget* window;
    Glib::RefPtr<Gdk::Pixbuf> picture;
    bool done = false;
  } capture{GTK_WIDGET(window.gobj()), {}};
  auto painted = +[](GdkFrameClock*, gpointer data) {
    base::FromC([&] {
      auto* capture = static_cast<Capture*>(data);
      // Only the first frame counts; later ones before the handler is disconnected leave the
      // picture alone.
      if (capture->done) return;
      const int width = gtk_widget_get_allocated_width(capture->window);
      const int height = gtk_widget_get_allocated_height(capture->window);
      auto surface = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width, height);
      auto cr = Cairo::Context::create(surface);
      gtk_widget_draw(capture->window, cr->cobj());
      surface->flush();
      capture->picture = Glib::wrap(gdk_pixbuf_get_from_surface(surface->cobj(), 0, 0, width, height));
      capture->done = true;
    });
  };
  // The window must be realized by now, or it has no GdkWindow to take a clock from; Locate checks
  // this before it calls.
  GdkFrameClock* clock = gdk_window_get_frame_clock(window.get_window()->gobj());
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(painted), &capture);
  // An idle window may paint no frame of its own accord, so one is asked for.
  window.queue_draw();
  RunUntil([&] { return capture.done; }, std::chrono::seconds(5));
  // The handler points at capture on this stack frame, so it must be gone before the return. If no
  // frame came in time the picture is null, and Locate returns nothing.
  g_signal_handler_disconnect(clock, id);
  return capture.picture;
}

std::optional<Gdk::Rectangle> Locate(Gtk::Window& window, const Screenshot& shot) {
  if (!window.get_window()) return std::nullopt;
  const auto own = OwnPicture(window);
  if (!own) return std::nullopt;
  const int width = own->get_width(), height = own->get_height();
  // Every seventh pixel each way is enough to tell a window from another
  // place; a few may differ, where the pointer or the text cursor is.
  std::vector<std::pair<int, int>> samples;
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7)
      if (Opaque(own, x, y)) samples.emplace_back(x, y);
  if (samples.empty()) return std::nullopt;
  // Tries each position where the window fits whole, row by row from the top left, and takes the
  // first that matches. A window larger than the output gives no position to try.
  for (int top = 0; top + height <= shot.Height(); ++top)
    for (int left = 0; left + width <= shot.Width(); ++left) {
      std::size_t differing = 0;
      for (auto [x, y] : samples)
        if (Pixel(own, x, y) != shot.At(left + x, top + y) && ++differing > samples.size() / 100) break;
      if (differing <= samples.size() / 100) return Gdk::Rectangle(left, top, width, height);
    }
  return std::nullopt;
}

// Moving and clicking go in one xdotool call, so the click follows the move directly.
void ClickAt(int x, int y) { Seat({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

void ParkPointer() {
  Gdk::Rectangle output;
  Gdk::Display::get_default()->get_monitor(0)->get_geometry(output);
  // Columns count from 0, so on an output 1024 wide the last one is 1023.
  Seat({"mousemove", std::to_string(output.get_width() - 1), "0"});
}

void PressKey(const std::string& key) { Seat({"key", "--", key}); }

// The "--" ends the options, so text that begins with a dash is typed and not read as one. The
// delay is in milliseconds between keystrokes.
void TypeText(const std::string& text) { Seat({"type", "--delay", "20", "--", text}); }

}  // namespace tarvenna::testing::wayland
