#pragma once

namespace tarvenna::app {

// From now on, losing the connection to the X server ends the process
// with status 1 after a line on standard error that says so, and leaves
// nothing of the run behind. Without it GDK would end the process without
// a word. Does nothing on other displays.
void ReportDisplayLoss();

}  // namespace tarvenna::app
