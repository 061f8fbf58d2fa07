#pragma once
// A user's hands on the virtual display: real pointer clicks and key
// presses through the X server (xdotool), and the window manager's view of
// the windows (wmctrl, xwininfo).

#include <functional>
#include <string>
#include <vector>

#include "toolkit/control.h"

typedef struct _GtkWidget GtkWidget;

namespace tarvenna::testing {

struct ScreenPoint {
  int x, y;
};

// Runs a tool and returns what it wrote; throws std::runtime_error when it
// cannot run or does not end with status 0.
std::string RunTool(const std::vector<std::string>& argv);

// The point (x, y) of widget, in screen coordinates; by default its middle.
ScreenPoint OnScreen(GtkWidget* widget);
ScreenPoint OnScreen(GtkWidget* widget, int x, int y);
ScreenPoint OnScreen(const toolkit::Control& control);
ScreenPoint OnScreen(const toolkit::Control& control, int x, int y);

// Moves the pointer there, as a hand would, without a click.
void MoveTo(ScreenPoint point);
// Moves the pointer there and clicks the first button.
void ClickAt(ScreenPoint point);
// The same with another button (2 is the middle one), and with a key held
// down meanwhile when one is named by its X name ("ctrl").
void ClickAt(ScreenPoint point, int button, const std::string& holding = "");
// Types text as key presses into whatever has the keyboard focus.
void TypeText(const std::string& text);
// Presses and releases one key, by its X name ("Return").
void PressKey(const std::string& key);
// The same while the main loop goes on, as it does while a person types,
// each key handled as it comes. An input method reached over XIM loses
// track of its composition when a key's press and release reach the
// program together, as they do while the loop waits for the tool.
void TypeTextLive(const std::string& text);
void PressKeyLive(const std::string& key);
// Presses a key and holds it until done() is true (or the deadline of
// RunUntil has passed), then lets it go, as a person holds a key while an
// input method answers it: over XIM the answer is lost now and then when
// the release comes before it. Returns done().
bool PressKeyUntil(const std::string& key, const std::function<bool()>& done);
// Holds a key down until done() is true (or the deadline of RunUntil has
// passed), while the keyboard repeats it as it does for a person who holds
// a key; then lets it go. Returns done().
bool HoldKeyUntil(const std::string& key, const std::function<bool()>& done);

// Puts text on the clipboard, as copying it anywhere on the desktop would,
// for a paste to take.
void CopyToClipboard(const std::string& text);

// The whole screen into TARVENNA_SHOTS/name.png, when that names a folder:
// for looking at what a test has put on screen. Runs the main loop a
// little first.
void Screenshot(const std::string& name);

// A top-level window as the window manager lists it.
struct ListedWindow {
  std::string id;  // "0x00a00003", as wmctrl -i takes it
  std::string title;
};
std::vector<ListedWindow> ListWindows();
// The id of the listed window of that title, or "" when none is listed.
std::string ListedId(const std::string& title);
// The client area of a listed window, in screen coordinates.
struct ClientArea {
  int x, y, width, height;
};
ClientArea ClientAreaOf(const std::string& id);

}  // namespace tarvenna::testing
