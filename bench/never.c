/* Preloaded into an unchanged Tarvenna for the "-never" variants: every web
 * view it makes gets WebKit's hardware-acceleration policy NEVER, as the
 * floor's --never does, so the two policies can be compared on the same
 * build. A new window's view shares its opener's settings, so the views
 * made from a context are all there is to catch. */

#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

/* WebKit's own processes must not load this too. */
__attribute__((constructor)) static void forget_preload(void) { unsetenv("LD_PRELOAD"); }

GtkWidget* webkit_web_view_new_with_context(WebKitWebContext* context) {
  static GtkWidget* (*real)(WebKitWebContext*);
  if (!real) real = (GtkWidget * (*)(WebKitWebContext*)) dlsym(RTLD_NEXT, "webkit_web_view_new_with_context");
  GtkWidget* view = real(context);
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return view;
}
