/*
 * Appends the compiled-in version text after the final slash of a fixed Chrome-style prefix.
 */
#include "shell/user_agent.hpp"

#include "shell/version.hpp"

namespace vorlane {

std::string userAgent() {
    return std::string("Mozilla/5.0 (Windows; WOW64) AppleWebKit/537.36 (KHTML, like Gecko) "
                       "Chrome/49.0.2623.110 Vorlane/") +
           kVersionText;
}

} // namespace vorlane
