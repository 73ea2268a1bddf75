#pragma once
// Replacing a file so that a crash or a full disk never leaves it cut short: the bytes go to a
// temporary file in the same folder, are flushed to the disk, and the temporary file is then
// renamed over the old one.
#include <filesystem>
#include <string_view>

#include <sys/types.h>

#include "base/result.h"

namespace orvane {

// Makes the folder and any missing parents, each new one with `mode` (existing ones are left as
// they are).
Status create_folders(const std::filesystem::path& folder, mode_t mode);

// On failure the old file, if any, is left whole and no temporary file stays behind.
Status replace_file(const std::filesystem::path& path, std::string_view bytes, mode_t mode);

}  // namespace orvane
