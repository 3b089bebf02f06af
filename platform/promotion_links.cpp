/*
 * Makes promotion link scripts and stores downloaded pictures. getSClick asks the API for an
 * item's auction code with the site and ad zone ids, and turns the reply into a callback script
 * for the page. getImg downloads an image and writes it to a newly created file with a unique name
 * in the picture folder.
 */
#include "platform/promotion_links.hpp"

#include "base/private_folder.hpp"
#include "base/unique_fd.hpp"

#include "platform/callback_script.hpp"
#include "platform/image_name.hpp"
#include "platform/platform_requests.hpp"

#include <cerrno>
#include <fcntl.h>
#include <random>
#include <stdexcept>
#include <system_error>
#include <unistd.h>

namespace vorlane {

namespace {

// Loops because write may take fewer bytes than asked; a write cut short by a signal is retried,
// and any other error throws with the path.
void writeAll(int fd, const std::string &bytes, const std::string &path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw std::system_error(errno, std::generic_category(), "cannot write " + path);
        done += static_cast<std::size_t>(n);
    }
}

// A new file "<random number><extension>" in the program's own picture
// folder, created exclusively: another number is drawn while the name is
// taken. Only this program writes there, so its clean-up touches nothing else.
std::pair<std::string, int> createImageFile(const std::string &folder,
                                            const std::string &extension) {
    if (folder.empty())
        throw std::runtime_error("no folder for pictures is known");
    if (const std::string why = makePrivateFolder(folder); !why.empty())
        throw std::runtime_error(why);
    // Seeded once, on the first call; later calls draw from the same sequence.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> number(0, 2147483646);
    for (;;) {
        const std::string path = folder + "/" + std::to_string(number(random)) + extension;
        // O_EXCL makes the create fail with EEXIST when the name is taken, so an existing file is
        // never overwritten; 0600 limits access to the user.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            return {path, fd};
        if (errno != EEXIST)
            throw std::system_error(errno, std::generic_category(), "cannot create " + path);
    }
}

} // namespace

Expected<std::optional<std::string>, HttpFailure>
getSClick(const PlatformApi &api, const std::string &siteId, const std::string &adzoneId,
          const std::string &iid, const std::string &fun) {
    // Without both ids there is nothing to ask for: no exchange is made and an empty optional is
    // returned.
    if (siteId.empty() || adzoneId.empty())
        return std::optional<std::string>();
    const ExchangeReply reply =
        api.client.httpGet(api.url(requests::auctionCode(iid, adzoneId, siteId, api.token())));
    if (!reply)
        return reply.error();
    return callbackScript(fun, iid, *reply);
}

std::string getImg(const PlatformClient &client, const std::string &url,
                   const std::string &folder) {
    const std::string extension = imageExtension(url);
    // A failed download returns "" before any file is made, so no empty file is left behind.
    const std::optional<std::string> bytes = client.download(url);
    if (!bytes)
        return {};
    auto [path, fd] = createImageFile(folder, extension);
    // From here the descriptor is owned, so a write that throws still closes it; the partly
    // written file is not removed.
    const UniqueFd file(fd);
    writeAll(file.get(), *bytes, path);
    return path;
}

} // namespace vorlane
