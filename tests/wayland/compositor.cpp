#include "tests/wayland/compositor.h"

#include <cstdlib>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vector>

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "base/failure.h"
#include "base/g_unique.h"
#include "tests/support/desktop_tools.h"
#include "tests/support/main_loop.h"

namespace tarvenna::testing::wayland {
namespace {

Rgb Pixel(GdkPixbuf* picture, int x, int y) {
  const guint8* p = gdk_pixbuf_get_pixels(picture) + y * gdk_pixbuf_get_rowstride(picture) +
                    x * gdk_pixbuf_get_n_channels(picture);
  return Rgb{p[0], p[1], p[2]};
}

bool Opaque(GdkPixbuf* picture, int x, int y) {
  if (!gdk_pixbuf_get_has_alpha(picture)) return true;
  return gdk_pixbuf_get_pixels(picture)[y * gdk_pixbuf_get_rowstride(picture) + x * gdk_pixbuf_get_n_channels(picture) +
                                        3] == 255;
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
  char* argv[] = {const_cast<char*>("weston-screenshooter"), nullptr};
  char* out = nullptr;
  char* err = nullptr;
  int status = 0;
  base::GErrorOut spawned;
  const bool ran = g_spawn_sync(dir.c_str(), argv, nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err,
                                &status, spawned);
  const base::GUnique<char> held_out(out), held_err(err);
  if (!ran) throw std::runtime_error(std::string("weston-screenshooter: ") + spawned->message);
  std::string file;
  base::GErrorOut opened, read;
  if (GDir* listing = g_dir_open(dir.c_str(), 0, opened)) {
    while (const char* name = g_dir_read_name(listing)) {
      const base::GUnique<char> path(g_build_filename(dir.c_str(), name, nullptr));
      file = path.get();
    }
    g_dir_close(listing);
  }
  if (!file.empty()) picture_ = base::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_new_from_file(file.c_str(), read));
  if (!file.empty()) g_remove(file.c_str());
  g_rmdir(dir.c_str());
  if (opened) throw std::runtime_error(std::string("the picture's directory: ") + opened->message);
  if (read) throw std::runtime_error(std::string("the picture: ") + read->message);
  if (!g_spawn_check_wait_status(status, nullptr) || !picture_)
    throw std::runtime_error(std::string("weston-screenshooter took no picture: ") + (err ? err : ""));
}

Rgb Screenshot::At(int x, int y) const { return Pixel(picture_.get(), x, y); }

void Screenshot::Keep(const std::string& name) const {
  base::GErrorOut error;
  if (!gdk_pixbuf_save(picture_.get(), (name + ".png").c_str(), "png", error, nullptr))
    throw std::runtime_error(name + ".png: " + error->message);
}

// GTK cannot read back a Wayland window's picture of itself, so the
// window is drawn once more, right after GTK has painted a frame: its
// layout is done then, and it draws what it has just handed over.
base::GRef<GdkPixbuf> OwnPicture(GtkWidget* window) {
  struct Capture {
    GtkWidget* window;
    base::GRef<GdkPixbuf> picture;
    bool done = false;
  } capture{window, {}};
  auto painted = +[](GdkFrameClock*, gpointer data) {
    base::FromC([&] {
      auto* capture = static_cast<Capture*>(data);
      if (capture->done) return;
      const int width = gtk_widget_get_allocated_width(capture->window);
      const int height = gtk_widget_get_allocated_height(capture->window);
      const std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
          cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height), cairo_surface_destroy);
      cairo_t* cr = cairo_create(surface.get());
      gtk_widget_draw(capture->window, cr);
      cairo_destroy(cr);
      cairo_surface_flush(surface.get());
      capture->picture =
          base::GRef<GdkPixbuf>::Adopt(gdk_pixbuf_get_from_surface(surface.get(), 0, 0, width, height));
      capture->done = true;
    });
  };
  GdkFrameClock* clock = gdk_window_get_frame_clock(gtk_widget_get_window(window));
  const gulong id = g_signal_connect(clock, "after-paint", G_CALLBACK(painted), &capture);
  gtk_widget_queue_draw(window);
  RunUntil([&] { return capture.done; }, std::chrono::seconds(5));
  g_signal_handler_disconnect(clock, id);
  return capture.picture;
}

std::optional<toolkit::Rect> Locate(GtkWidget* window, const Screenshot& shot) {
  if (!gtk_widget_get_window(window)) return std::nullopt;
  const base::GRef<GdkPixbuf> own = OwnPicture(window);
  if (!own) return std::nullopt;
  const int width = gdk_pixbuf_get_width(own.get()), height = gdk_pixbuf_get_height(own.get());
  // Every seventh pixel each way is enough to tell a window from another
  // place; a few may differ, where the pointer or the text cursor is.
  std::vector<std::pair<int, int>> samples;
  for (int y = 0; y < height; y += 7)
    for (int x = 0; x < width; x += 7)
      if (Opaque(own.get(), x, y)) samples.emplace_back(x, y);
  if (samples.empty()) return std::nullopt;
  for (int top = 0; top + height <= shot.Height(); ++top)
    for (int left = 0; left + width <= shot.Width(); ++left) {
      std::size_t differing = 0;
      for (auto [x, y] : samples)
        if (Pixel(own.get(), x, y) != shot.At(left + x, top + y) && ++differing > samples.size() / 100) break;
      if (differing <= samples.size() / 100) return toolkit::Rect{left, top, width, height};
    }
  return std::nullopt;
}

// Moving and clicking go in one xdotool call, so the click follows the move directly.
void ClickAt(int x, int y) { Seat({"mousemove", std::to_string(x), std::to_string(y), "click", "1"}); }

void ParkPointer() {
  GdkRectangle output;
  gdk_monitor_get_geometry(gdk_display_get_monitor(gdk_display_get_default(), 0), &output);
  Seat({"mousemove", std::to_string(output.width - 1), "0"});
}

void PressKey(const std::string& key) { Seat({"key", "--", key}); }

// The "--" ends the options, so text that begins with a dash is typed and not read as one. The
// delay is in milliseconds between keystrokes.
void TypeText(const std::string& text) { Seat({"type", "--delay", "20", "--", text}); }

}  // namespace tarvenna::testing::wayland
