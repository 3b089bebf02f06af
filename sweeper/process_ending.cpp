#include "sweeper/process_ending.hpp"

#include "sweeper/process_scan.hpp"

#include <signal.h>
#include <unistd.h>

namespace vorlane::sweeper {

void endProcesses(std::string_view familyName) {
    for (pid_t pid : findProcesses("/proc", familyName, ::getpid(), ::getuid()))
        ::kill(pid, SIGKILL); // failures (already gone) are ignored
}

} // namespace vorlane::sweeper
