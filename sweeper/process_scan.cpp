/*
 * Scans a proc-style directory for processes whose executable name contains a family name and
 * returns those owned by the given user, leaving out the caller. Each read goes through openat or
 * readlinkat relative to one descriptor of the root. The name comes from the last part of the exe
 * link, or from comm when the link cannot be read or is empty. A process that vanishes or cannot
 * be read is dropped without failing the scan.
 */
#include "sweeper/process_scan.hpp"

#include "base/dir_handle.hpp"
#include "sweeper/name_match.hpp"

#include <fcntl.h>

#include <charconv>

namespace vorlane::sweeper {
namespace {

std::optional<std::string> readLinkAt(int dirFd, const std::string &path) {
    // readlinkat adds no terminator and fills the whole buffer when the target may be longer, so a
    // full result is retried with a doubled size: 256, then 512, then 1024.
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = ::readlinkat(dirFd, path.c_str(), target.data(), target.size());
        if (n < 0)
            return std::nullopt;
        if (static_cast<size_t>(n) < target.size()) {
            target.resize(static_cast<size_t>(n));
            return target;
        }
        target.resize(target.size() * 2); // possibly truncated: try a larger buffer
    }
}

std::optional<std::string> readCommAt(int dirFd, const std::string &path) {
    UniqueFd fd(::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    char buf[64];
    // One read of up to 64 bytes; the trailing newline is removed.
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n <= 0)
        return std::nullopt;
    std::string comm(buf, static_cast<size_t>(n));
    if (comm.back() == '\n')
        comm.pop_back();
    return comm;
}

// The real user id from the "Uid:" line of a status file.
std::optional<uid_t> readRealUidAt(int dirFd, const std::string &path) {
    UniqueFd fd(::openat(dirFd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd)
        return std::nullopt;
    char buf[4096];
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n <= 0)
        return std::nullopt;
    const std::string_view status(buf, static_cast<size_t>(n));
    // Searching with the leading newline matches only a line that begins with Uid:; only the first
    // number, the real id, is parsed.
    constexpr std::string_view kUid = "\nUid:";
    auto at = status.find(kUid);
    if (at == std::string_view::npos)
        return std::nullopt;
    at = status.find_first_not_of(" \t", at + kUid.size());
    if (at == std::string_view::npos)
        return std::nullopt;
    uid_t uid = 0;
    auto [end, ec] = std::from_chars(status.data() + at, status.data() + status.size(), uid);
    if (ec != std::errc() || end == status.data() + at)
        return std::nullopt;
    return uid;
}

// from_chars must consume the whole name, so ".", "self" and "42x" are rejected, as is 0.
std::optional<pid_t> parsePid(std::string_view name) {
    pid_t pid = 0;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (ec != std::errc() || end != name.data() + name.size() || pid <= 0)
        return std::nullopt;
    return pid;
}

} // namespace

std::optional<std::string> executableName(int procFd, std::string_view pid) {
    const std::string dir(pid);
    if (auto target = readLinkAt(procFd, dir + "/exe"); target && !target->empty()) {
        auto slash = target->rfind('/');
        // Keeps the part after the last slash; "/opt/app/Vorlane2" gives "Vorlane2".
        return slash == std::string::npos ? *target : target->substr(slash + 1);
    }
    return readCommAt(procFd, dir + "/comm");
}

std::vector<pid_t> findProcesses(const std::string &procRoot, std::string_view familyName,
                                 pid_t self, uid_t owner) {
    std::vector<pid_t> found;
    UniqueFd procFd(::open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!procFd)
        return found;
    // The directory stream takes ownership of its descriptor and moves its offset, so the listing
    // works on a duplicate while procFd serves the openat calls.
    UniqueFd listingFd(::dup(procFd.get()));
    DirPtr listing = openDirectory(listingFd);
    if (!listing)
        return found;
    while (const dirent *entry = ::readdir(listing.get())) {
        auto pid = parsePid(entry->d_name);
        // Skipping self keeps the cleaner from signalling itself.
        if (!pid || *pid == self)
            continue;
        // A process may end between listing and reading; it is then simply skipped.
        auto name = executableName(procFd.get(), entry->d_name);
        if (!name || !exeNameMatches(*name, familyName))
            continue;
        // Run with privileges, the cleaner must still leave other users alone.
        const auto uid = readRealUidAt(procFd.get(), std::string(entry->d_name) + "/status");
        // A process whose status cannot be read, or that has no Uid line, is left out.
        if (uid && *uid == owner)
            found.push_back(*pid);
    }
    return found;
}

} // namespace vorlane::sweeper
