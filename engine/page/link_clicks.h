#pragma once
// A link clicked with the middle button, or with Ctrl held, opens in a new
// window and leaves the page where it was. The window is asked for as for
// a page's target="_blank" link, through NewWindow2, and the link's page
// then loads in the window handed over. The page clicked cannot tell.

namespace tarvenna::engine::page {

class PageHost;

// The host's view's links; its handler goes with the host's.
void OpenLinksApart(PageHost& host);

}  // namespace tarvenna::engine::page
