#pragma once
#include <functional>

namespace vorlane {

class MainWindow;

// The whole life of a process of the main program: mailbox, role, guard,
// browser settings, windows, message loop, and the stop in reverse order.
// `customize` runs once the main window exists, before the loop starts.
// Returns the exit code: 0 after a normal run, for the sub-process role
// and when another main process already runs; 1 when the program cannot
// start (the reason is on standard error and in the log).
int runProgram(int argc, char **argv, const std::function<void(MainWindow &)> &customize = {});

} // namespace vorlane
