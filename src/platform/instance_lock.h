#pragma once
// One running copy of the program per settings folder. The copy that starts first holds a lock on the
// settings folder itself and one on "running.lock" in it for as long as it runs (see file_lock.h:
// they go with the process, however that ends), and writes its process id into that file. Either
// lock held elsewhere means another copy runs: the folder's lock keeps one copy per folder where the
// file cannot be used, the file's keeps copies of earlier versions, which lock only the file, in
// view. running.lock is used only while it is a file of the user's own (lock_file): in place of a
// link, a folder, a FIFO or another user's file nothing is locked or written there. The file stays
// when the copy ends; unlocked, it means nothing.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_lock.h"

namespace orvane {

inline constexpr std::string_view instance_lock_file_name = "running.lock";

struct InstanceLock {
    FileLock folder;            // the settings folder itself
    FileLock file;              // running.lock, with this process's id in it
    bool elsewhere = false;     // another copy holds the folder's lock or the file's: nothing is held
    std::string folder_problem;  // why the folder could not be locked ("" when it was, or elsewhere)
    std::string file_problem;    // why running.lock was not used ("" when it was, or elsewhere)

    // Whether this copy is the one for its folder: another start finds it.
    bool held() const { return folder.held() || file.held(); }
    // No lock at all could be had: a second copy started with this folder would run unseen.
    bool none() const { return !elsewhere && !held(); }
};

// Takes the lock of the settings `folder` (made, private to the user, when missing) and, when it has
// the file's, writes this process's id into it.
InstanceLock take_instance_lock(const std::filesystem::path& folder);

// What the window tells the user when no lock could be had (none()), "" otherwise.
std::string unseen_copy_notice(const InstanceLock& lock);

// The copy of this program (program_copy.h) that holds the folder's lock or its file's, told by the
// locks that the system lists for each of its open files; none when no other copy holds one.
std::optional<pid_t> instance_lock_holder(const std::filesystem::path& folder);

}  // namespace orvane
