/*
 * Turns a batch of raw directory events into folder changes. Moves sharing a nonzero cookie become
 * one rename, an unmatched half becomes a plain removal or addition, and creates and deletes map
 * one to one. hasLoneMoveFrom reports a move-out whose partner is not in the batch. treeDifference
 * derives removals and additions from two sets of paths instead.
 */
#include "broadcast/entry_events.hpp"

#include <map>

namespace vorlane::broadcast {

namespace {

using Kind = EntryEvent::Kind;

// Cookie 0 is skipped because it pairs nothing. For a repeated cookie, emplace keeps the first
// MovedTo.
std::map<uint32_t, const EntryEvent *> movedToByCookie(const std::vector<EntryEvent> &events) {
    std::map<uint32_t, const EntryEvent *> movedTo;
    for (const auto &event : events)
        if (event.kind == Kind::MovedTo && event.cookie != 0)
            movedTo.emplace(event.cookie, &event);
    return movedTo;
}

} // namespace

std::vector<TreeChange> pairRenames(const std::vector<EntryEvent> &events) {
    auto movedTo = movedToByCookie(events);
    // Each cookie pairs only once: a second MovedFrom with the same cookie becomes a removal.
    std::set<uint32_t> joined;
    std::vector<TreeChange> changes;
    for (const auto &event : events) {
        switch (event.kind) {
        case Kind::Created:
            changes.push_back({{FolderChange::Kind::Added, event.path, {}}, event.isDir, false});
            break;
        case Kind::Deleted:
            changes.push_back({{FolderChange::Kind::Removed, event.path, {}}, event.isDir, false});
            break;
        case Kind::MovedFrom:
            if (auto partner = movedTo.find(event.cookie);
                partner != movedTo.end() && !joined.contains(event.cookie)) {
                joined.insert(event.cookie);
                // Renames carry the flag true, as unpaired move halves do; creates and deletes
                // carry false.
                changes.push_back({{FolderChange::Kind::Renamed, event.path, partner->second->path},
                                   event.isDir,
                                   true});
            } else {
                changes.push_back(
                    {{FolderChange::Kind::Removed, event.path, {}}, event.isDir, true});
            }
            break;
        case Kind::MovedTo:
            // Skipped only when its MovedFrom came earlier in the batch and joined the cookie.
            if (!joined.contains(event.cookie))
                changes.push_back({{FolderChange::Kind::Added, event.path, {}}, event.isDir, true});
            break;
        }
    }
    return changes;
}

bool hasLoneMoveFrom(const std::vector<EntryEvent> &events) {
    const auto movedTo = movedToByCookie(events);
    for (const auto &event : events)
        if (event.kind == Kind::MovedFrom && !movedTo.contains(event.cookie))
            return true;
    return false;
}

// For example, before {"a", "a/x"} and after {"b"} give Removed "a/x", then Removed "a", then
// Added "b". The set orders "a/x" after "a", so the reverse scan reaches it first.
std::vector<FolderChange> treeDifference(const std::set<std::string> &before,
                                         const std::set<std::string> &after) {
    std::vector<FolderChange> changes;
    // In reverse order a folder's entries come before the folder itself.
    for (auto entry = before.rbegin(); entry != before.rend(); ++entry)
        if (!after.contains(*entry))
            changes.push_back({FolderChange::Kind::Removed, *entry, {}});
    for (const auto &entry : after)
        if (!before.contains(entry))
            changes.push_back({FolderChange::Kind::Added, entry, {}});
    return changes;
}

} // namespace vorlane::broadcast
