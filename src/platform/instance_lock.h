#pragma once
// One running copy of the program per settings folder. The copy that starts first holds a lock on
// "running.lock" in the settings folder for as long as it runs (see file_lock.h: it goes with the
// process, however that ends) and writes its process id into that file, so that a later start can
// find it and ask it to come to the front. The file stays when the copy ends; unlocked, it means
// nothing.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "platform/file_lock.h"

namespace orvane {

inline constexpr std::string_view instance_lock_file_name = "running.lock";

// Takes the lock of the settings `folder` (made, private to the user, when missing) and writes this
// process's id into its file. A FileLock that holds nothing: another copy runs with this folder, and
// nothing was written. An error: no lock can be had there (the folder cannot be made, a read-only
// disk), and why.
Result<FileLock> take_instance_lock(const std::filesystem::path& folder);

// The process that holds the folder's lock, by the id in its file: only when that process has the
// file open (the id a copy left behind may name an unrelated program by now) and is not this one.
// None while the holder has not written its id yet, or when it cannot be told (another user's).
std::optional<pid_t> instance_lock_holder(const std::filesystem::path& folder,
                                          const std::filesystem::path& proc_root = "/proc");

}  // namespace orvane
