#pragma once
#include "broadcast/folder_change.hpp"

#include <string>
#include <string_view>

namespace vorlane::broadcast {

// The name a notice gives an entry: the last path component without its
// last extension ("a.b.lnk" -> "a.b", ".lnk" -> "", "New folder" as is).
std::string noticeName(std::string_view path);

// The page call for a change: QQGroup("Add","name"); QQGroup("remove","name");
// or QQGroup("rename","old","new"); with the names as string literals.
std::string changeNotice(const FolderChange &change);

} // namespace vorlane::broadcast
