/*
 * Reads /proc to find a process's descendants and to sum their memory. processTree builds a
 * parent-to-children map from the PPid of every numeric /proc entry, then walks it breadth-first
 * from the root. treeMemory adds VmRSS and Pss over that list. A process that exits meanwhile
 * reads as 0 in every field.
 */
#include "tests/support/process_tree.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace vorlane::test {

namespace {

// The value of a "Key:   123 kB" line, 0 when absent.
long fieldKb(const std::string &path, const std::string &key) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(key + ":"))
            return std::stol(line.substr(key.size() + 1));
    return 0;
}

} // namespace

std::vector<pid_t> processTree(pid_t root) {
    std::multimap<pid_t, pid_t> children;
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = std::stoi(name);
        if (const long parent = fieldKb(entry.path() / "status", "PPid"); parent > 0)
            children.emplace(static_cast<pid_t>(parent), pid);
    }
    std::vector<pid_t> tree{root};
    // Indexing is used, not iterators, because push_back grows the vector being walked. A root 10
    // with children 11 and 12, and 13 under 11, gives [10, 11, 12, 13].
    for (std::size_t i = 0; i < tree.size(); ++i) {
        auto [first, last] = children.equal_range(tree[i]);
        for (auto it = first; it != last; ++it)
            tree.push_back(it->second);
    }
    return tree;
}

std::string processName(pid_t pid) {
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

Memory treeMemory(pid_t root) {
    Memory total;
    for (pid_t pid : processTree(root)) {
        const std::string proc = "/proc/" + std::to_string(pid);
        total.rssKb += fieldKb(proc + "/status", "VmRSS");
        total.pssKb += fieldKb(proc + "/smaps_rollup", "Pss");
        ++total.processes;
    }
    return total;
}

} // namespace vorlane::test
