#include "app/display_lost.h"

#include <unistd.h>

#include <cstdio>

#include <gdk/gdkx.h>

#include "base/helper_processes.h"

namespace tarvenna::app {
namespace {

constexpr const char* kDisplayLost = "tarvenna: 与显示器 %s 的连接已断开，Tarvenna 已结束。\n";

// Nothing more can be asked of the server, so no window can be closed in
// order: WebKit's processes end with this one.
int DisplayLost(Display* display) {
  std::fprintf(stderr, kDisplayLost, display ? DisplayString(display) : "");
  std::fflush(stderr);
  base::RemoveLeftovers();
  _exit(1);
}

}  // namespace

void ReportDisplayLoss() {
  GdkDisplay* display = gdk_display_get_default();
  if (display && GDK_IS_X11_DISPLAY(display)) XSetIOErrorHandler(DisplayLost);
}

}  // namespace tarvenna::app
