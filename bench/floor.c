/* The floor: the smallest honest WebKitGTK program, against which the
 * benchmark measures Tarvenna. One GtkWindow holding one WebKitWebView,
 * with the same web context Tarvenna uses (ephemeral, sandboxed) and the
 * same start page, served the same way: from a GResource, under an address
 * scheme of its own.
 *
 *   floor [--never] ADDRESS
 *
 * ADDRESS is loaded at once ("floor://home/" is the bundled start page).
 * Each line read from standard input is loaded as an address, so that the
 * benchmark can start a load at a moment of its choosing. A page that asks
 * for a new window gets one, like the first. The caption becomes
 * "<page title> - Floor" when a load has finished, which is what the
 * benchmark watches for; --never sets WebKit's hardware-acceleration
 * policy to NEVER. */

#include <gio/gio.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string.h>

static const char kHomeResource[] = "/org/tarvenna/bench/home.html";
static const char kCaptionSuffix[] = " - Floor";

static gboolean never_accelerate = FALSE;
static int windows_open = 0;
static WebKitWebView* first_view = NULL;

static void serve_home(WebKitURISchemeRequest* request, gpointer data) {
  (void)data;
  const char* path = webkit_uri_scheme_request_get_path(request);
  const gboolean is_home = path && (strcmp(path, "/") == 0 || strcmp(path, "") == 0);
  GError* error = NULL;
  GBytes* page = is_home ? g_resources_lookup_data(kHomeResource, G_RESOURCE_LOOKUP_FLAGS_NONE, &error) : NULL;
  if (!page) {
    if (!error) error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  GInputStream* stream = g_memory_input_stream_new_from_bytes(page);
  webkit_uri_scheme_request_finish(request, stream, (gint64)g_bytes_get_size(page), "text/html");
  g_object_unref(stream);
  g_bytes_unref(page);
}

/* The caption names the page once its load has finished; a title that
 * WebKit tells only after that still makes it. */
static void set_caption(WebKitWebView* view) {
  const char* title = webkit_web_view_get_title(view);
  char* caption = g_strconcat(title ? title : "", kCaptionSuffix, NULL);
  gtk_window_set_title(GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(view))), caption);
  g_free(caption);
}

static void load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  (void)data;
  if (event == WEBKIT_LOAD_STARTED) g_object_set_data(G_OBJECT(view), "finished", NULL);
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_object_set_data(G_OBJECT(view), "finished", GINT_TO_POINTER(1));
  set_caption(view);
}

static void title_changed(GObject* view, GParamSpec* pspec, gpointer data) {
  (void)pspec;
  (void)data;
  if (g_object_get_data(view, "finished")) set_caption(WEBKIT_WEB_VIEW(view));
}

static void window_destroyed(GtkWidget* window, gpointer data) {
  (void)window;
  (void)data;
  if (--windows_open == 0) gtk_main_quit();
}

static GtkWidget* create_requested(WebKitWebView* view, WebKitNavigationAction* action, gpointer data);

static void watch_view(WebKitWebView* view) {
  g_signal_connect(view, "load-changed", G_CALLBACK(load_changed), NULL);
  g_signal_connect(view, "notify::title", G_CALLBACK(title_changed), NULL);
  g_signal_connect(view, "create", G_CALLBACK(create_requested), NULL);
}

static GtkWidget* window_for(WebKitWebView* view) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_maximize(GTK_WINDOW(window));
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(window_destroyed), NULL);
  ++windows_open;
  return window;
}

static void ready_to_show(WebKitWebView* view, gpointer data) {
  (void)data;
  gtk_widget_show_all(window_for(view));
}

static GtkWidget* create_requested(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  (void)action;
  (void)data;
  WebKitWebView* created = WEBKIT_WEB_VIEW(webkit_web_view_new_with_related_view(view));
  watch_view(created);
  g_signal_connect(created, "ready-to-show", G_CALLBACK(ready_to_show), NULL);
  return GTK_WIDGET(created);
}

static gboolean line_read(GIOChannel* channel, GIOCondition condition, gpointer data) {
  (void)condition;
  (void)data;
  char* line = NULL;
  gsize terminator = 0;
  const GIOStatus status = g_io_channel_read_line(channel, &line, NULL, &terminator, NULL);
  if (status == G_IO_STATUS_NORMAL && line) {
    line[terminator] = '\0';
    if (*line) webkit_web_view_load_uri(first_view, line);
  }
  g_free(line);
  return status == G_IO_STATUS_NORMAL || status == G_IO_STATUS_AGAIN;
}

int main(int argc, char** argv) {
  int arg = 1;
  if (arg < argc && strcmp(argv[arg], "--never") == 0) {
    never_accelerate = TRUE;
    ++arg;
  }
  if (arg + 1 != argc) {
    g_printerr("usage: floor [--never] ADDRESS\n");
    return 2;
  }
  gtk_init(&argc, &argv);

  WebKitWebContext* context = webkit_web_context_new_ephemeral();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_register_uri_scheme(context, "floor", serve_home, NULL, NULL);
  webkit_security_manager_register_uri_scheme_as_local(webkit_web_context_get_security_manager(context), "floor");

  first_view = WEBKIT_WEB_VIEW(webkit_web_view_new_with_context(context));
  if (never_accelerate)
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(first_view),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  watch_view(first_view);
  GtkWidget* window = window_for(first_view);
  webkit_web_view_load_uri(first_view, argv[arg]);
  gtk_widget_show_all(window);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_add_watch(input, G_IO_IN | G_IO_HUP, line_read, NULL);
  g_io_channel_unref(input);

  gtk_main();
  g_object_unref(context);
  return 0;
}
