#pragma once
// Find in page: Ctrl+F in the page shows a small find field over the top
// right corner of the part of the page the user sees. Typing searches the
// page (any letter case, round past its end), the field tells which match
// of how many is selected ("2/5"), Enter goes to the next and Shift+Enter
// to the previous one, Esc closes the field, takes the highlight away and
// gives the page the keyboard back.
//
// The page hears Ctrl+F first: one that it keeps for itself (an editor's
// own find) opens nothing. A new page in the view leaves the field open
// with its text, to search the new page at the next Enter.

namespace tarvenna::engine::page {

class PageHost;

// In the box of the host's page.
void AddFindBar(PageHost& host);

}  // namespace tarvenna::engine::page
