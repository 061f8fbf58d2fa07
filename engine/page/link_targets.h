#pragma once
// Where a link goes: while the pointer is over a link, its address shows
// over the bottom left corner of the part of the page the user sees, and
// goes when the pointer leaves the link. The window's status line is not
// touched: it tells of loading only.

namespace tarvenna::engine::page {

class PageHost;

// Over the host's page.
void ShowLinkTargets(PageHost& host);

}  // namespace tarvenna::engine::page
