/* The benchmark's eyes and hands, kept out of the programs it measures.
 *
 *   probe watch      Watches the X display. Prints, as they happen,
 *                      map T WINDOW PID          a top-level window was mapped
 *                      title T WINDOW PID TEXT   its caption became TEXT
 *                    and obeys commands read from standard input:
 *                      key KEYSYM                presses and releases a key
 *                      point WINDOW X Y          moves the pointer to X,Y inside WINDOW
 *                      click WINDOW X Y          clicks at X,Y inside WINDOW
 *                      expect WINDOW X Y RRGGBB  watches the pixel at X,Y
 *                    answering "key T" / "point T" / "click T", T being the
 *                    moment the motion or press went to the X server, and
 *                    "expect"; once the watched pixel shows the colour it
 *                    prints
 *                      seen T WINDOW             T being the drawing that did it.
 *   probe mem PID... Memory of the processes together, in KiB:
 *                      "unique U pss P uss S rss R", U counting each physical
 *                      page once however many of them map it.
 *
 * Every T is CLOCK_MONOTONIC in nanoseconds, the clock the driver uses to
 * note when it started a program. */

#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <errno.h>
#include <fcntl.h>
#include <inttypes.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

/* ---- watching ---------------------------------------------------------- */

static Display* display;
static Atom net_wm_name, net_wm_pid, utf8_string;
static int damage_event;

/* Pixels awaited: one per window at most is all the driver needs. */
struct Expectation {
  Window window;
  int x, y;
  unsigned long colour;
};
static struct Expectation expected[64];
static int expected_count;

static int pixel_is(const struct Expectation* e) {
  XImage* image = XGetImage(display, e->window, e->x, e->y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  const unsigned long pixel = XGetPixel(image, 0, 0) & 0xffffff;
  XDestroyImage(image);
  return pixel == e->colour;
}

/* Checks the pixels awaited in a window that has just been drawn in. */
static void check_expected(Window w, int64_t t) {
  for (int i = 0; i < expected_count; ++i) {
    if (expected[i].window != w || !pixel_is(&expected[i])) continue;
    printf("seen %" PRId64 " %lu\n", t, w);
    expected[i--] = expected[--expected_count];
  }
}

/* Windows go away while we look at them; that is no error here. */
static int ignore_x_errors(Display* d, XErrorEvent* e) {
  (void)d;
  (void)e;
  return 0;
}

static long window_pid(Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  long pid = 0;
  if (XGetWindowProperty(display, w, net_wm_pid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                         &data) == Success &&
      data && count == 1 && format == 32)
    pid = (long)*(unsigned long*)data;
  if (data) XFree(data);
  return pid;
}

static void print_title(int64_t t, Window w) {
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = NULL;
  if (XGetWindowProperty(display, w, net_wm_name, 0, 4096, False, utf8_string, &type, &format, &count, &after,
                         &data) == Success &&
      data && format == 8) {
    for (unsigned long i = 0; i < count; ++i)
      if (data[i] == '\n' || data[i] == '\r') data[i] = ' ';
    printf("title %" PRId64 " %lu %ld %.*s\n", t, w, window_pid(w), (int)count, (char*)data);
  }
  if (data) XFree(data);
}

/* A new child of the root: follow it if it belongs to a program, that is
 * if it is not one of the window manager's or a menu. */
static void follow(Window w) {
  XSelectInput(display, w, StructureNotifyMask | PropertyChangeMask);
  XWindowAttributes a;
  if (!XGetWindowAttributes(display, w, &a) || a.override_redirect) {
    XSelectInput(display, w, NoEventMask);
    return;
  }
  /* Told of every drawing into it, children and all. */
  XDamageCreate(display, w, XDamageReportNonEmpty);
  /* Mapped before we listened: told now, a little late. */
  if (a.map_state != IsUnmapped && window_pid(w)) {
    printf("map %" PRId64 " %lu %ld\n", now_ns(), w, window_pid(w));
    print_title(now_ns(), w);
  }
}

static void move_pointer(Window w, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(display, w, DefaultRootWindow(display), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(display, -1, rx, ry, CurrentTime);
}

static void run_command(char* line) {
  char verb[16];
  unsigned long w;
  int x, y;
  char keysym[64];
  unsigned long colour;
  if (sscanf(line, "key %63s", keysym) == 1) {
    KeyCode code = XKeysymToKeycode(display, XStringToKeysym(keysym));
    const int64_t t = now_ns();
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XFlush(display);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
    printf("key %" PRId64 "\n", t);
  } else if (sscanf(line, "point %lu %d %d", &w, &x, &y) == 3) {
    const int64_t t = now_ns();
    move_pointer(w, x, y);
    XSync(display, False);
    printf("point %" PRId64 "\n", t);
  } else if (sscanf(line, "click %lu %d %d", &w, &x, &y) == 3) {
    move_pointer(w, x, y);
    XSync(display, False);
    const int64_t t = now_ns();
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    printf("click %" PRId64 "\n", t);
  } else if (sscanf(line, "expect %lu %d %d %lx", &w, &x, &y, &colour) == 4) {
    if (expected_count < 64) expected[expected_count++] = (struct Expectation){w, x, y, colour};
    printf("expect 0\n");
    fflush(stdout);
    check_expected(w, now_ns());
  } else if (sscanf(line, "%15s", verb) == 1) {
    printf("error unknown command %s\n", verb);
  }
  fflush(stdout);
}

static int watch(void) {
  display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "probe: no display\n");
    return 1;
  }
  XSetErrorHandler(ignore_x_errors);
  net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  net_wm_pid = XInternAtom(display, "_NET_WM_PID", False);
  utf8_string = XInternAtom(display, "UTF8_STRING", False);
  int damage_error;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    fprintf(stderr, "probe: no DAMAGE extension\n");
    return 1;
  }
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, False);
  printf("ready\n");
  fflush(stdout);

  char input[4096];
  size_t filled = 0;
  struct pollfd fds[2] = {{ConnectionNumber(display), POLLIN, 0}, {0, POLLIN, 0}};
  for (;;) {
    while (XPending(display)) {
      XEvent e;
      XNextEvent(display, &e);
      const int64_t t = now_ns();
      switch (e.type) {
        case CreateNotify:
          if (e.xcreatewindow.parent == DefaultRootWindow(display)) follow(e.xcreatewindow.window);
          break;
        case MapNotify:
          if (e.xmap.event == e.xmap.window && window_pid(e.xmap.window)) {
            printf("map %" PRId64 " %lu %ld\n", t, e.xmap.window, window_pid(e.xmap.window));
            print_title(t, e.xmap.window);
          }
          break;
        case PropertyNotify:
          if (e.xproperty.atom == net_wm_name && e.xproperty.state == PropertyNewValue)
            print_title(t, e.xproperty.window);
          break;
        default:
          if (e.type == damage_event + XDamageNotify) {
            const XDamageNotifyEvent* d = (const XDamageNotifyEvent*)&e;
            XDamageSubtract(display, d->damage, None, None);
            check_expected(d->drawable, t);
          }
          break;
      }
      fflush(stdout);
    }
    if (poll(fds, 2, -1) < 0 && errno != EINTR) return 1;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      const ssize_t n = read(0, input + filled, sizeof input - 1 - filled);
      if (n <= 0) return 0;
      filled += (size_t)n;
      char* start = input;
      char* end;
      while ((end = memchr(start, '\n', filled - (size_t)(start - input)))) {
        *end = '\0';
        run_command(start);
        start = end + 1;
      }
      filled -= (size_t)(start - input);
      memmove(input, start, filled);
      if (filled == sizeof input - 1) filled = 0;
    }
  }
}

/* ---- memory ------------------------------------------------------------ */

static uint64_t* frames;
static size_t frame_count, frame_room;

static void add_frame(uint64_t frame) {
  if (frame_count == frame_room) {
    frame_room = frame_room ? frame_room * 2 : 1 << 16;
    frames = realloc(frames, frame_room * sizeof *frames);
    if (!frames) abort();
  }
  frames[frame_count++] = frame;
}

static int by_value(const void* a, const void* b) {
  const uint64_t x = *(const uint64_t*)a, y = *(const uint64_t*)b;
  return x < y ? -1 : x > y;
}

/* Adds the physical frames of every resident page of one process, reading
 * the page map only over mappings that have anything resident. */
static void collect_frames(long pid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/smaps", pid);
  FILE* smaps = fopen(path, "r");
  snprintf(path, sizeof path, "/proc/%ld/pagemap", pid);
  const int pagemap = open(path, O_RDONLY);
  if (!smaps || pagemap < 0) {
    if (smaps) fclose(smaps);
    if (pagemap >= 0) close(pagemap);
    return;
  }
  const long page = sysconf(_SC_PAGESIZE);
  char line[512];
  uint64_t start = 0, end = 0;
  static uint64_t entries[4096];
  while (fgets(line, sizeof line, smaps)) {
    uint64_t a, b, rss;
    if (sscanf(line, "%" SCNx64 "-%" SCNx64 " ", &a, &b) == 2) {
      start = a;
      end = b;
    } else if (sscanf(line, "Rss: %" SCNu64 " kB", &rss) == 1 && rss > 0) {
      for (uint64_t at = start / page; at < end / page;) {
        size_t want = (size_t)(end / page - at);
        if (want > 4096) want = 4096;
        const ssize_t got = pread(pagemap, entries, want * 8, (off_t)(at * 8));
        if (got <= 0) break;
        for (ssize_t i = 0; i < got / 8; ++i)
          if (entries[i] >> 63 & 1) add_frame(entries[i] & ((UINT64_C(1) << 55) - 1));
        at += (uint64_t)got / 8;
      }
    }
  }
  fclose(smaps);
  close(pagemap);
}

static void rollup(long pid, uint64_t* pss, uint64_t* uss, uint64_t* rss) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%ld/smaps_rollup", pid);
  FILE* f = fopen(path, "r");
  if (!f) return;
  char line[256];
  uint64_t v;
  while (fgets(line, sizeof line, f)) {
    if (sscanf(line, "Pss: %" SCNu64, &v) == 1) *pss += v;
    else if (sscanf(line, "Private_Clean: %" SCNu64, &v) == 1) *uss += v;
    else if (sscanf(line, "Private_Dirty: %" SCNu64, &v) == 1) *uss += v;
    else if (sscanf(line, "Rss: %" SCNu64, &v) == 1) *rss += v;
  }
  fclose(f);
}

static int mem(int count, char** pids) {
  uint64_t pss = 0, uss = 0, rss = 0;
  for (int i = 0; i < count; ++i) {
    const long pid = strtol(pids[i], NULL, 10);
    collect_frames(pid);
    rollup(pid, &pss, &uss, &rss);
  }
  qsort(frames, frame_count, sizeof *frames, by_value);
  size_t unique = 0;
  for (size_t i = 0; i < frame_count; ++i)
    if (frames[i] != 0 && (i == 0 || frames[i] != frames[i - 1])) ++unique;
  const uint64_t page_kib = (uint64_t)sysconf(_SC_PAGESIZE) / 1024;
  printf("unique %" PRIu64 " pss %" PRIu64 " uss %" PRIu64 " rss %" PRIu64 "\n", (uint64_t)unique * page_kib, pss,
         uss, rss);
  return 0;
}

int main(int argc, char** argv) {
  if (argc >= 2 && strcmp(argv[1], "watch") == 0) return watch();
  if (argc >= 3 && strcmp(argv[1], "mem") == 0) return mem(argc - 2, argv + 2);
  fprintf(stderr, "usage: probe watch | probe mem PID...\n");
  return 2;
}
