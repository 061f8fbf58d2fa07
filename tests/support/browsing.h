#pragma once
// Browser windows on the real engine, as the tests of misbehaving pages,
// servers and engine faults look at them.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "window/browser_window.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace tarvenna::testing {

// Every browser window that is still alive.
std::vector<window::BrowserWindow*> BrowserWindows();

// The window has finished its page and names itself after it.
bool Shows(window::BrowserWindow& window, const std::string& caption);

// Closes every browser window as the user would and waits until each has
// freed itself; false when some are still there at the deadline.
bool CloseAll(std::chrono::milliseconds deadline = std::chrono::seconds(10));

// The WebKit view behind a window's component, and the same as a widget:
// the component's widget holds it with what is shown over the page.
WebKitWebView* ViewOf(window::BrowserWindow& window);
GtkWidget* PageView(window::BrowserWindow& window);

// What the component shows over the window's page by that name (a
// widget's name): a child of the box that holds the page's view; or null.
GtkWidget* OverPage(window::BrowserWindow& window, const char* name);

// GTK's print dialogs now on screen.
std::vector<GtkWidget*> PrintDialogs();

// Runs a script in the page and returns its value as text, or nothing when
// it fails or no answer comes within the deadline.
std::optional<std::string> Evaluate(WebKitWebView* view, const std::string& script,
                                    std::chrono::milliseconds deadline = std::chrono::seconds(10));

// What a page of the browser's own says, as the user reads it: no word in a
// language other than Chinese (the address it names and the browser's name
// apart), and the user addressed as 您, never as 你.
::testing::AssertionResult SaysOnlyChinese(std::string text, const std::string& address);

}  // namespace tarvenna::testing
