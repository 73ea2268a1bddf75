#pragma once
// What a start does when another copy of the program already runs with the same settings folder: it
// leaves that copy alone (reads and writes no settings, asks no keyring, binds no port) and asks it to
// bring its window to the front, as desktop programs answer a second launch. Where that copy does not
// answer soon, a small window says "Orvane Chatbox is already running." until the user closes it, the
// copy answers after all, or the lock comes free.
#include <filesystem>
#include <optional>
#include <string_view>

#include "platform/instance_lock.h"

namespace orvane {

inline constexpr std::string_view already_running_text = "Orvane Chatbox is already running.";

// Called when the folder's lock (instance_lock.h) is held by another process. Gives the lock when
// that copy ended meanwhile (a copy that was closing when this start came): this start then goes on
// as the only one. Otherwise gives nothing, once the running copy answered that its window came
// forward or the user closed the message; the caller then ends.
std::optional<InstanceLock> defer_to_running_copy(const std::filesystem::path& folder);

}  // namespace orvane
