#pragma once
// A page that takes the whole screen (a video, a game) covers everything
// else of the window. For a few seconds after it has, a notice over the
// page tells the user how to leave: Esc, which WebKit itself takes as the
// way out.

namespace tarvenna::engine::page {

class PageHost;

void NoticeHowToLeaveFullscreen(PageHost& host);

}  // namespace tarvenna::engine::page
