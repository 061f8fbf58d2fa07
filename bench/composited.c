/* Preloaded into an unchanged Tarvenna for the "tarvenna composited"
 * variant: Tarvenna draws pages without compositing where GL is only
 * emulated; this keeps WebKit's own policy instead, as the floor has it
 * without --never, so the two can be compared on the same build. */

#define _GNU_SOURCE
#include <stdlib.h>
#include <webkit2/webkit2.h>

/* WebKit's own processes must not load this too. */
__attribute__((constructor)) static void forget_preload(void) { unsetenv("LD_PRELOAD"); }

void webkit_settings_set_hardware_acceleration_policy(WebKitSettings* settings,
                                                      WebKitHardwareAccelerationPolicy policy) {
  (void)settings;
  (void)policy;
}
