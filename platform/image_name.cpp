#include "platform/image_name.hpp"

namespace vorlane {

std::string imageExtension(std::string_view url) {
    if (const std::size_t separator = url.find_last_of("\\:"); separator != std::string_view::npos)
        url.remove_prefix(separator + 1);
    const std::size_t dot = url.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    std::string extension(url.substr(dot));
    std::erase_if(extension, [](char c) { return c == '/' || c == '\0'; });
    return extension;
}

} // namespace vorlane
