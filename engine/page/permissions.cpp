/*
 * Answers a view's permission requests itself only for pointer lock, and passes every other kind
 * on.
 */
#include "engine/page/permissions.h"

#include <webkit2/webkit2.h>

namespace tarvenna::engine::page {
namespace {

gboolean PermissionRequested(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  if (!WEBKIT_IS_POINTER_LOCK_PERMISSION_REQUEST(request)) return FALSE;  // WebKit's own answer stands
  webkit_permission_request_deny(request);
  // TRUE ends the signal's emission, so WebKit's default handler does not run.
  return TRUE;
}

}  // namespace

void RefusePointerLock(WebKitWebView* view) {
  g_signal_connect(view, "permission-request", G_CALLBACK(PermissionRequested), nullptr);
}

}  // namespace tarvenna::engine::page
