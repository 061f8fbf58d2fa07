#include "engine/page/link_clicks.h"

#include <gdk/gdk.h>
#include <webkit2/webkit2.h>

#include "base/failure.h"
#include "engine/page/page_host.h"

namespace tarvenna::engine::page {
namespace {

// Only the user's own hand counts: WebKit tells the button and the keys of
// a real click, never those of a click a page's script makes up.
bool OpensApart(WebKitNavigationAction* action) {
  return webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
         (webkit_navigation_action_get_mouse_button(action) == GDK_BUTTON_MIDDLE ||
          (webkit_navigation_action_get_modifiers(action) & GDK_CONTROL_MASK));
}

// A link with a target of its own (target="_blank") never comes here:
// WebKit asks for its window itself.
gboolean DecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                      gpointer host) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  if (!OpensApart(action)) return FALSE;
  auto* request = WEBKIT_URI_REQUEST(g_object_ref(webkit_navigation_action_get_request(action)));
  webkit_policy_decision_ignore(decision);
  base::FromC([&] {
    if (WebKitWebView* page = static_cast<PageHost*>(host)->OpenWindow())
      webkit_web_view_load_request(page, request);
  });
  g_object_unref(request);
  return TRUE;
}

}  // namespace

// Connected with the host as its data, so the host's own disconnection
// when it goes takes this one too.
void OpenLinksApart(PageHost& host) {
  g_signal_connect(host.View(), "decide-policy", G_CALLBACK(DecidePolicy), &host);
}

}  // namespace tarvenna::engine::page
