// How long the address box takes to drop its list down: Tarvenna's own
// box (toolkit/combo_box.cpp, with the program's style sheet), where the
// window puts it, holding N addresses. The pointer is moved onto the
// drop-down button and clicked through XTEST; the time runs from the click
// to the end of the first drawing of the dropped-down list, and the CPU
// time is the whole process's over the same span. Each opening is measured
// twice: the first in the box's life, and again after one more address
// has been added. The addresses are added while the box is on the screen,
// and GTK is let finish what it does with them while idle before the list
// is dropped down, as when the user adds them one Enter at a time. Adding
// one is measured too: the CPU it costs, with that idle work, and the
// longest single step of the main loop meanwhile (the longest the program
// does not answer the user). See bench/README.md.
//
//   address_list [--runs R] N...
//
// Prints one line for each N, in milliseconds, each figure the median of R
// runs with the minimum and maximum:
//   N first TIME CPU add CPU LONGEST again TIME CPU

#include <gtk/gtk.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "toolkit/combo_box.h"
#include "toolkit/style.h"

// Last: the X headers define names the others use.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <gdk/gdkx.h>

namespace {

using Clock = std::chrono::steady_clock;

double CpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// Runs the main loop until done() or the deadline; false at the deadline.
bool RunUntil(const std::function<bool()>& done, std::chrono::seconds deadline = std::chrono::seconds(300)) {
  const auto end = Clock::now() + deadline;
  while (!done()) {
    if (Clock::now() > end) return false;
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
  return true;
}

// Runs the main loop until nothing is left to do at once: what GTK does
// while the program is idle is done. Returns the longest single step, in
// milliseconds: the longest the program was deaf to the user meanwhile.
double Settle() {
  double longest = 0;
  for (;;) {
    const auto start = Clock::now();
    const bool busy = g_main_context_iteration(nullptr, FALSE);
    longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!busy) return longest;
  }
}

void Fail(const char* what) {
  std::fprintf(stderr, "address_list: %s\n", what);
  std::exit(1);
}

void FindToggleButton(GtkWidget* widget, gpointer found) {
  if (*static_cast<GtkWidget**>(found)) return;
  if (GTK_IS_TOGGLE_BUTTON(widget)) *static_cast<GtkWidget**>(found) = widget;
  else if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), FindToggleButton, found);
}

GtkWidget* DropDownButton(GtkWidget* box) {
  GtkWidget* found = nullptr;
  gtk_container_forall(GTK_CONTAINER(box), FindToggleButton, &found);
  return found;
}

struct Opening {
  double ms, cpu_ms;
};

// One opening: the pointer onto the button, then the click; until the
// dropped-down list has been drawn once.
bool PopupShown(tarvenna::toolkit::ComboBox& box) {
  gboolean shown = FALSE;
  g_object_get(box.widget(), "popup-shown", &shown, nullptr);
  return shown;
}

Opening Open(tarvenna::toolkit::ComboBox& box, Display* x) {
  GtkWidget* button = DropDownButton(box.widget());
  if (!button) Fail("the box has no drop-down button");
  int origin_x = 0, origin_y = 0, in_x = 0, in_y = 0;
  GtkWidget* top = gtk_widget_get_toplevel(button);
  gtk_widget_translate_coordinates(button, top, gtk_widget_get_allocated_width(button) / 2,
                                   gtk_widget_get_allocated_height(button) / 2, &in_x, &in_y);
  gdk_window_get_origin(gtk_widget_get_window(top), &origin_x, &origin_y);
  XTestFakeMotionEvent(x, -1, origin_x + in_x, origin_y + in_y, 0);
  XFlush(x);
  if (!RunUntil([&] { return (gtk_widget_get_state_flags(button) & GTK_STATE_FLAG_PRELIGHT) != 0; }))
    Fail("the pointer never came onto the button");

  // The list's window, made by now in either of GTK's ways of dropping down.
  AtkObject* accessible = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(box.widget()));
  GtkWidget* list = accessible ? gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)) : nullptr;
  if (!list) Fail("the box has no list");
  GtkWidget* list_window = gtk_widget_get_toplevel(list);
  bool drawn = false;
  const gulong watch = g_signal_connect_after(
      list_window, "draw", G_CALLBACK(+[](GtkWidget*, cairo_t*, bool* drawn) -> gboolean {
        *drawn = true;
        return FALSE;
      }),
      &drawn);

  const double cpu = CpuMs();
  const auto start = Clock::now();
  XTestFakeButtonEvent(x, 1, True, 0);
  XTestFakeButtonEvent(x, 1, False, 0);
  XFlush(x);
  if (!RunUntil([&] { return drawn && gtk_widget_get_mapped(list_window); })) Fail("the list never dropped down");
  const Opening opening{std::chrono::duration<double, std::milli>(Clock::now() - start).count(), CpuMs() - cpu};
  g_signal_handler_disconnect(list_window, watch);
  gtk_combo_box_popdown(GTK_COMBO_BOX(box.widget()));
  if (!RunUntil([&] { return !PopupShown(box) && !gtk_widget_get_mapped(list_window); }))
    Fail("the list stayed down");
  return opening;
}

std::string Address(int i) {
  char text[96];
  std::snprintf(text, sizeof text, "http://www.example%d.com.cn/news/2026/%05d/index.html", i % 97, i);
  return text;
}

struct Figures {
  std::vector<double> first, first_cpu, add_cpu, add_longest, again, again_cpu;
};

void Measure(int entries, Figures& figures, Display* x) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1024, 768);
  GtkWidget* fixed = gtk_fixed_new();
  auto box = std::make_unique<tarvenna::toolkit::ComboBox>("地址");
  // Where the window puts the box: 240, 24, 385 x 20 pixels.
  gtk_widget_set_size_request(box->widget(), 385, 20);
  gtk_fixed_put(GTK_FIXED(fixed), box->widget(), 240, 24);
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show_all(window);
  gtk_window_maximize(GTK_WINDOW(window));
  if (!RunUntil([&] {
        return gtk_widget_get_mapped(window) && gtk_window_is_active(GTK_WINDOW(window)) &&
               gtk_widget_get_allocated_width(box->widget()) == 385;
      }))
    Fail("the window never came up");
  // As the user's Enter adds them: to a box on the screen, with its style,
  // each some time before the list is dropped down.
  for (int i = 0; i < entries; ++i) box->AddItem(Address(i));
  Settle();
  const Opening first = Open(*box, x);
  const double cpu = CpuMs();
  const auto add = Clock::now();
  box->AddItem(Address(entries));
  const double adding = std::chrono::duration<double, std::milli>(Clock::now() - add).count();
  figures.add_longest.push_back(std::max(adding, Settle()));
  figures.add_cpu.push_back(CpuMs() - cpu);
  const Opening again = Open(*box, x);
  figures.first.push_back(first.ms);
  figures.first_cpu.push_back(first.cpu_ms);
  figures.again.push_back(again.ms);
  figures.again_cpu.push_back(again.cpu_ms);
  box.reset();
  gtk_widget_destroy(window);
}

std::string Summary(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const double median = values.size() % 2 ? values[values.size() / 2]
                                          : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
  char text[96];
  std::snprintf(text, sizeof text, "%.1f (%.1f-%.1f)", median, values.front(), values.back());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 3;
  std::vector<int> counts;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--runs") && i + 1 < argc) runs = std::atoi(argv[++i]);
    else counts.push_back(std::atoi(argv[i]));
  }
  if (counts.empty() || runs < 1) Fail("usage: address_list [--runs R] N...");
  gtk_init(nullptr, nullptr);
  {
    tarvenna::toolkit::InstallStyle();
    Display* x = gdk_x11_display_get_xdisplay(gdk_display_get_default());
    for (int entries : counts) {
      Figures figures;
      for (int run = 0; run < runs; ++run) Measure(entries, figures, x);
      std::printf("%d first %s %s add %s %s again %s %s\n", entries, Summary(figures.first).c_str(),
                  Summary(figures.first_cpu).c_str(), Summary(figures.add_cpu).c_str(),
                  Summary(figures.add_longest).c_str(), Summary(figures.again).c_str(),
                  Summary(figures.again_cpu).c_str());
      std::fflush(stdout);
    }
  }
  return 0;
}
