#pragma once
// Replacing a file so that a crash or a full disk never leaves it cut short: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the temporary file is then
// renamed over the old one.
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "base/result.h"

namespace orvane {

// Errors of this file read "<step> <path>: <reason>", the reason as the system gives it.
// failure_reason gives the reason alone ("Permission denied"), or the whole text when it has none.
std::string_view failure_reason(std::string_view error);

// Makes the folder and any missing parents, each new one with `mode` (existing ones are left as
// they are).
Status create_folders(const std::filesystem::path& folder, mode_t mode);

// The file that replace_file writes for `path`. When `path` is a symbolic link (or a chain of them)
// to a regular file, or to nothing yet, that is the last link's target, so the link stays a link
// (people keep settings in a dotfiles folder) and the file it names gets the bytes. Otherwise, as for
// a link to a device, a folder or in a loop, it is `path` itself.
std::filesystem::path replace_target(const std::filesystem::path& path);

// Renames `path` to a name beside it that nothing has yet: `path` followed by `suffix`, else by
// `suffix` and "-2", "-3" and so on. An existing file is never replaced. Gives the new path.
Result<std::filesystem::path> rename_aside(const std::filesystem::path& path, std::string_view suffix);

// Writes replace_target(path), through a temporary file in that file's own folder. On failure the
// old file, if any, is left whole and no temporary file stays behind.
Status replace_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

}  // namespace orvane
