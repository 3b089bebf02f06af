#include "sheet/file_bytes.hpp"

#include "base/unique_fd.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace vorlane::sheet {

Expected<FileBytes> FileBytes::load(const std::filesystem::path &path, size_t maxBytes) {
    // Without O_NONBLOCK a FIFO would hold open() until a writer comes.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    struct stat info {};
    if (!file || fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return ReadError::CannotOpen;
    const int flags = fcntl(file.get(), F_GETFL);
    if (flags == -1 || fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) == -1)
        return ReadError::CannotOpen;
    const auto size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes)
        return ReadError::TooLarge;
    // Not zeroed first: every byte is overwritten by the read.
    auto data = std::make_unique_for_overwrite<uint8_t[]>(size);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(file.get(), data.get() + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break; // cut short since the size was taken: read what is there
        done += static_cast<size_t>(n);
    }
    return FileBytes(std::move(data), done);
}

} // namespace vorlane::sheet
