#pragma once

namespace tarvenna::app {

// From now on a failure that no handler absorbs is shown to the user in a
// message box and on standard error, and ends the process with status 1.
void InstallErrorReport();

}  // namespace tarvenna::app
