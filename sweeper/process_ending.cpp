#include "sweeper/process_ending.h"

#include "sweeper/process_scan.h"

#include <signal.h>
#include <unistd.h>

namespace sweeper {

void end_processes(std::string_view family_name) {
    for (pid_t pid : find_processes("/proc", family_name, ::getpid(), ::getuid()))
        ::kill(pid, SIGKILL); // failures (already gone) are ignored
}

} // namespace sweeper
