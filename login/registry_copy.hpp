#pragma once
#include <string>

namespace vorlane {

// The copy of the login that programs outside this one read: the INI file
// "registry.ini" in `folder` ($XDG_CONFIG_HOME/Vorlane), group
// [HKEY_CURRENT_USER\Software\Vorlane], keys cookie and token. Other values
// in the file stay. Written atomically, mode 0600, in a folder of mode 0700.
// False with a reason when it could not be written.
bool writeRegistryCopy(const std::string &folder, const std::string &cookie,
                       const std::string &token, std::string &error);

} // namespace vorlane
