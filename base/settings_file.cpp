/*
 * Reads a settings file through one descriptor, so the type and size checks apply to the very file
 * that is read, and turns each refusal into a logged nullopt through refused. A missing file or
 * parent folder is silent, since having no settings file simply means defaults.
 */
#include "base/settings_file.hpp"

#include "base/app_log.hpp"
#include "base/unique_fd.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {

namespace {

std::nullopt_t refused(const std::string &path, const std::string &why) {
    appLog("settings file " + path + " not read (" + why + "); defaults used");
    return std::nullopt;
}

} // namespace

std::optional<std::string> readSettingsFile(const std::string &path, std::size_t maxBytes) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd) {
        // ENOTDIR covers a path in which a parent part is not a folder.
        if (errno == ENOENT || errno == ENOTDIR)
            return std::nullopt;
        return refused(path, std::strerror(errno));
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0)
        return refused(path, std::strerror(errno));
    if (!S_ISREG(info.st_mode))
        return refused(path, "not a regular file");
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    // st_size is widened to unsigned long long before the comparison with maxBytes.
    if (static_cast<unsigned long long>(info.st_size) > maxBytes)
        return refused(path, tooLarge);
    // The size is checked again while reading: the file may grow meanwhile.
    std::string text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return refused(path, std::strerror(errno));
        if (got == 0)
            return text;
        // Refused as soon as the sum would pass maxBytes, so the text never grows beyond maxBytes
        // however much the file grows.
        if (text.size() + static_cast<std::size_t>(got) > maxBytes)
            return refused(path, tooLarge);
        text.append(buffer, static_cast<std::size_t>(got));
    }
}

} // namespace vorlane
