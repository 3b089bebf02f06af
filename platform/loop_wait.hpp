#pragma once
#include <functional>

namespace vorlane {

// Runs `work` on a worker thread and keeps the calling thread's main context
// turning until it is done, so that other commands, repaints and notices are
// handled meanwhile (a nested loop, as GTK's modal dialogs have). `work` must
// touch nothing that the loop's handlers use. Waits nest: an inner wait
// returns first, whichever work ends first.
void waitWhileLoopTurns(const std::function<void()> &work);

} // namespace vorlane
