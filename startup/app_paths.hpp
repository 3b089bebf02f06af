#pragma once
#include <string>

namespace vorlane {

// Folder of the running executable; the page bundle and the web-process
// extension are installed beside it.
std::string executableFolder();
// "skin" beside the executable.
std::string bundleFolder();
// The common application-data folder: $XDG_DATA_HOME, else ~/.local/share.
std::string commonAppDataFolder();
// common application data + "/Vorlane/Cache": the browser's cache and data.
std::string browserCacheFolder();

} // namespace vorlane
