#pragma once
#include <string>

namespace vorlane {

struct AppFolders;

// Creates the folder (and its parents) for this user alone: mode 0700, a
// folder of this user and no link. An existing one open to others is closed.
// The reason when it cannot be had, else empty.
std::string makePrivateFolder(const std::string &path);

// Takes the group's and others' rights from the regular files directly in
// the folder: files made before their folder was private, or by a library
// under a wide umask.
void makeFilesPrivate(const std::string &folder);

// The program's data and cache folders private, with the files in them
// (the login cookies and the delivery log among them). Run at start, so
// installs made before this rule are mended too. The first reason a folder
// could not be made private, else empty.
std::string makeAppFoldersPrivate(const AppFolders &folders);

} // namespace vorlane
