#include "tests/support/desktop_tools.h"

#include <cstring>
#include <memory>
#include <sstream>
#include <stdexcept>

#include <gtk/gtk.h>

#include "base/g_unique.h"

#include "tests/support/main_loop.h"

// Last: the X headers define names the other headers use.
#include <gdk/gdkx.h>

namespace tarvenna::testing {

std::string RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  char* out = nullptr;
  char* err = nullptr;
  int status = 0;
  base::GErrorOut error;
  if (!g_spawn_sync(nullptr, args.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, &out, &err, &status, error))
    throw std::runtime_error(argv.front() + ": " + error->message);
  base::GUnique<char> held_out(out), held_err(err);
  if (!g_spawn_check_wait_status(status, error))
    throw std::runtime_error(argv.front() + ": " + error->message + ": " + (err ? err : ""));
  return out ? out : "";
}

namespace {

// A widget that has just come into sight may not have its place yet (GTK
// gives it -1, -1 until its first layout): its point is read once it has.
void AwaitPlace(GtkWidget* widget) {
  RunUntil([&] {
    GtkAllocation place;
    gtk_widget_get_allocation(widget, &place);
    return gtk_widget_get_mapped(widget) && place.x >= 0 && place.y >= 0 && place.width > 1 && place.height > 1;
  }, std::chrono::seconds(5));
}

}  // namespace

ScreenPoint OnScreen(GtkWidget* widget) {
  AwaitPlace(widget);
  return OnScreen(widget, gtk_widget_get_allocated_width(widget) / 2, gtk_widget_get_allocated_height(widget) / 2);
}

ScreenPoint OnScreen(GtkWidget* widget, int x, int y) {
  AwaitPlace(widget);
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int in_top_x = 0, in_top_y = 0;
  if (!gtk_widget_translate_coordinates(widget, top, x, y, &in_top_x, &in_top_y) || !gtk_widget_get_window(top))
    throw std::runtime_error("widget is not on screen");
  int origin_x = 0, origin_y = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
  return {origin_x + in_top_x, origin_y + in_top_y};
}

ScreenPoint OnScreen(const toolkit::Control& control) { return OnScreen(control.widget()); }

ScreenPoint OnScreen(const toolkit::Control& control, int x, int y) { return OnScreen(control.widget(), x, y); }

void ClickAt(ScreenPoint point) { ClickAt(point, 1); }

// xdotool's --sync waits for the pointer to move, so it would wait in vain
// for a pointer that is there already.
void MoveTo(ScreenPoint point) {
  const std::string x = std::to_string(point.x), y = std::to_string(point.y);
  if (RunTool({"xdotool", "getmouselocation", "--shell"}).find("X=" + x + "\nY=" + y + "\n") != 0)
    RunTool({"xdotool", "mousemove", "--sync", x, y});
}

void ClickAt(ScreenPoint point, int button, const std::string& holding) {
  MoveTo(point);
  std::vector<std::string> click{"xdotool"};
  if (!holding.empty()) click.insert(click.end(), {"keydown", holding});
  click.insert(click.end(), {"click", std::to_string(button)});
  if (!holding.empty()) click.insert(click.end(), {"keyup", holding});
  RunTool(click);
}

namespace {

// Runs a tool to its end while the main loop goes on; throws when it
// cannot run, fails, or has not ended by the deadline.
void RunToolLive(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  GPid pid = 0;
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, args.data(), nullptr,
                     static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_DO_NOT_REAP_CHILD), nullptr, nullptr,
                     &pid, &error)) {
    std::string text = argv.front() + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(text);
  }
  struct Ended {
    bool done = false;
    int status = 0;
  };
  auto ended = std::make_shared<Ended>();
  g_child_watch_add_full(
      G_PRIORITY_DEFAULT, pid,
      [](GPid pid, gint status, gpointer data) {
        auto& ended = **static_cast<std::shared_ptr<Ended>*>(data);
        ended.done = true;
        ended.status = status;
        g_spawn_close_pid(pid);
      },
      new std::shared_ptr<Ended>(ended), [](gpointer data) { delete static_cast<std::shared_ptr<Ended>*>(data); });
  if (!RunUntil([&] { return ended->done; })) throw std::runtime_error(argv.front() + " did not end");
  if (!g_spawn_check_wait_status(ended->status, &error)) {
    std::string text = argv.front() + ": " + error->message;
    g_error_free(error);
    throw std::runtime_error(text);
  }
}

}  // namespace

void TypeTextLive(const std::string& text) { RunToolLive({"xdotool", "type", "--delay", "20", "--", text}); }

void PressKeyLive(const std::string& key) { RunToolLive({"xdotool", "key", "--", key}); }

// The X server repeats a key held for a moment; held here, it goes down
// once however long the answer takes.
bool PressKeyUntil(const std::string& key, const std::function<bool()>& done) {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XKeyboardState keyboard;
  XGetKeyboardControl(x, &keyboard);
  XAutoRepeatOff(x);
  RunToolLive({"xdotool", "keydown", "--", key});
  const bool answered = RunUntil(done);
  RunToolLive({"xdotool", "keyup", "--", key});
  if (keyboard.global_auto_repeat == AutoRepeatModeOn) XAutoRepeatOn(x);
  XFlush(x);
  return answered;
}

// The X server repeats the held key as a keyboard does, whatever it was
// told before.
bool HoldKeyUntil(const std::string& key, const std::function<bool()>& done) {
  Display* x = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
  XKeyboardState keyboard;
  XGetKeyboardControl(x, &keyboard);
  XAutoRepeatOn(x);
  RunToolLive({"xdotool", "keydown", "--", key});
  const bool answered = RunUntil(done);
  RunToolLive({"xdotool", "keyup", "--", key});
  if (keyboard.global_auto_repeat != AutoRepeatModeOn) XAutoRepeatOff(x);
  XFlush(x);
  return answered;
}

void TypeText(const std::string& text) { RunTool({"xdotool", "type", "--delay", "20", "--", text}); }

void PressKey(const std::string& key) { RunTool({"xdotool", "key", "--", key}); }

void CopyToClipboard(const std::string& text) {
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), text.c_str(), static_cast<gint>(text.size()));
}

// What was shown last may not have been drawn yet: the picture waits a
// moment, for the eye only.
void Screenshot(const std::string& name) {
  const char* folder = g_getenv("TARVENNA_SHOTS");
  if (!folder) return;
  RunFor(std::chrono::milliseconds(500));
  RunTool({"import", "-window", "root", std::string(folder) + "/" + name + ".png"});
}

// wmctrl reads each window's properties after it has read the list; a
// window closed in between makes it fail with BadWindow. That says nothing
// of the windows still there, so the list is read again.
static std::string WindowListing() {
  for (int attempt = 1;; ++attempt) {
    try {
      return RunTool({"wmctrl", "-l"});
    } catch (const std::runtime_error& e) {
      if (attempt == 10 || !std::strstr(e.what(), "BadWindow")) throw;
    }
  }
}

std::vector<ListedWindow> ListWindows() {
  std::vector<ListedWindow> windows;
  std::istringstream lines(WindowListing());
  std::string line;
  while (std::getline(lines, line)) {
    // id, desktop, host, then the title (which may hold spaces)
    std::istringstream fields(line);
    ListedWindow window;
    std::string desktop, host;
    fields >> window.id >> desktop >> host;
    std::getline(fields >> std::ws, window.title);
    if (!window.id.empty()) windows.push_back(window);
  }
  return windows;
}

std::string ListedId(const std::string& title) {
  for (const ListedWindow& window : ListWindows())
    if (window.title == title) return window.id;
  return "";
}

ClientArea ClientAreaOf(const std::string& id) {
  std::istringstream lines(RunTool({"xwininfo", "-id", id}));
  ClientArea area{-1, -1, -1, -1};
  std::string line;
  while (std::getline(lines, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string key = line.substr(0, colon);
    key.erase(0, key.find_first_not_of(' '));
    int* field = key == "Absolute upper-left X" ? &area.x
                 : key == "Absolute upper-left Y" ? &area.y
                 : key == "Width"                 ? &area.width
                 : key == "Height"                ? &area.height
                                                  : nullptr;
    if (field) *field = std::stoi(line.substr(colon + 1));
  }
  if (area.x < 0 || area.y < 0 || area.width < 0 || area.height < 0)
    throw std::runtime_error("xwininfo told no geometry for " + id);
  return area;
}

}  // namespace tarvenna::testing
