#pragma once
#include <chrono>
#include <string>
#include <string_view>

namespace vorlane {

// Whether a file name is one hGetImg gives its pictures: a decimal number
// below 2^31, then nothing or the address's extension from its dot.
bool isPictureName(std::string_view name);

// Removes from the program's own picture folder the pictures hGetImg saved
// that are older than a day: regular files of this user with a picture's
// name, nothing else. Never pointed at a shared folder such as the
// temporary one, where other programs' files carry such names too. The
// number removed.
int removeOldPictures(const std::string &folder,
                      std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

} // namespace vorlane
