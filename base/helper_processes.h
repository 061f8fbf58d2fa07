#pragma once
// What WebKit's sandbox, GStreamer and GTK's file chooser leave behind in a
// run of the browser, and the unfinished files of its downloads, and their
// removal when it ends: the browser writes nothing that outlives it but
// the files the user saved whole.

#include <chrono>
#include <string>

namespace tarvenna::base {

// A directory of this run's own in the user's runtime directory (which is
// in memory and the user's alone). Nothing creates it but what is pointed
// into it; RemoveLeftovers removes it.
std::string RunDirectory();

// Notes which of the shared directories that WebKit and GTK make on first
// use, and whether the desktop's list of recent files, exist already. The first engine calls it, before WebKit starts
// anything.
void NoteSharedDirectories();

// Waits, at most for the time given, until every process this one started
// has ended: the sandbox's bus proxy removes its sockets only as it ends,
// once the engine has gone. Helpers that would wait for this process to
// end first are asked to end.
void AwaitHelpers(std::chrono::milliseconds deadline);

// A file this run is writing that is not to outlive it unless it is
// finished (a download's, under its chosen name, and the partial one
// beside it), until it is kept: RemoveLeftovers removes it.
void RemoveAtEnd(const std::string& path);
// The file is finished, or gone already: it stays, or there is nothing to
// remove.
void KeepAtEnd(const std::string& path);

// Removes the unfinished files, what belongs to this run by its name (its run directory, the
// sandbox's record of each web process) and the shared directories it
// made, where they are empty again or hold only sockets of programs that
// have ended (and the recent list, if GTK made it empty). Safe to call more
// than once, and from any exit path.
void RemoveLeftovers();

}  // namespace tarvenna::base
