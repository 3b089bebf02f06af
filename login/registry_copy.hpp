#pragma once
#include "base/expected.hpp"

#include <string>

namespace vorlane {

// The copy of the login that programs outside this one read: the INI file
// "registry.ini" in `folder` ($XDG_CONFIG_HOME/Vorlane), group
// [HKEY_CURRENT_USER\Software\Vorlane], keys cookie and token. Other values
// in the file stay. Written atomically, mode 0600, in a folder of mode 0700.
// Done, or why it could not be written.
Expected<Done, std::string> writeRegistryCopy(const std::string &folder, const std::string &cookie,
                                              const std::string &token);

} // namespace vorlane
