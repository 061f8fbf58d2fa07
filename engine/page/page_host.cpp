/*
 * Keeps on each view a pointer to its host, so that code with only the view, or the overlay around
 * it, can find the host; a view never hosted, or unhosted since, gives null.
 */
#include "engine/page/page_host.h"

#include <webkit2/webkit2.h>

#include "base/attached.h"

namespace tarvenna::engine::page {
namespace {

struct HostOf {
  PageHost* host = nullptr;
};

}  // namespace

PageHost* PageHost::Of(WebKitWebView* view) {
  const HostOf* of = base::Attached<HostOf>::Find(view);
  return of ? of->host : nullptr;
}

PageHost* PageHost::Of(GtkOverlay* page) {
  GtkWidget* view = page ? gtk_bin_get_child(GTK_BIN(page)) : nullptr;
  // A null overlay or one without a child also ends in null here.
  return WEBKIT_IS_WEB_VIEW(view) ? Of(WEBKIT_WEB_VIEW(view)) : nullptr;
}

void PageHost::Host(WebKitWebView* view) { base::Attached<HostOf>::To(view).host = this; }

void PageHost::Unhost(WebKitWebView* view) {
  if (HostOf* of = base::Attached<HostOf>::Find(view)) of->host = nullptr;
}

}  // namespace tarvenna::engine::page
