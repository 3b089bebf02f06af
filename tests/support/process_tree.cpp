#include "tests/support/process_tree.hpp"

#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>

namespace vorlane::test {

namespace {

std::map<pid_t, pid_t> parents() {
    std::map<pid_t, pid_t> out;
    DIR *proc = opendir("/proc");
    while (dirent *entry = proc ? readdir(proc) : nullptr) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        const std::string text((std::istreambuf_iterator<char>(stat)), {});
        // The name may hold spaces and parentheses: the fields follow the last ')'.
        const auto close = text.rfind(')');
        if (close == std::string::npos || close + 2 > text.size())
            continue;
        std::istringstream rest(text.substr(close + 2));
        char state = 0;
        pid_t parent = 0;
        if (rest >> state >> parent)
            out[pid] = parent;
    }
    if (proc)
        closedir(proc);
    return out;
}

} // namespace

std::set<pid_t> processTree(pid_t root) {
    const auto parent = parents();
    std::set<pid_t> members{root};
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto &[pid, up] : parent)
            if (members.contains(up) && members.insert(pid).second)
                grew = true;
    }
    return members;
}

std::string processName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace vorlane::test
