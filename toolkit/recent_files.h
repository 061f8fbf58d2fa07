#pragma once
// The desktop's list of recent files is the user's: GTK's file chooser
// adds every file saved through it, and the browser keeps its saves off
// that list, but leaves the entries that were there before (a file the
// user had opened elsewhere and saved over) as they were.

#include <chrono>

namespace tarvenna::toolkit {

// The chooser has just been answered with uri. The entry GTK adds for it
// is taken off again once it is there, if it comes within a few seconds
// (GTK adds it once it has looked the file up, so some time after the
// answer, if at all) and if it is the browser's alone: an entry that names
// another program too was the user's before GTK brought it up to date,
// and stays. What comes later is someone else's. Tests shorten the wait.
inline constexpr std::chrono::milliseconds kEntryComesWithin = std::chrono::seconds(10);
void KeepOffRecentList(const char* uri, std::chrono::milliseconds within = kEntryComesWithin);

}  // namespace tarvenna::toolkit
