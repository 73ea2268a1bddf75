/*
 * Works out the per-user folder that settings go under, without creating it or checking that it
 * exists. Sources are tried in a fixed order and the first usable one wins; the password database
 * is asked only when HOME is missing or empty.
 */
#include "platform/settings_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace orvane {

namespace {

std::optional<std::string> home_from_passwd() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with `found` left null when the user has no entry, so the return code
    // alone is not enough.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !found->pw_dir ||
        !*found->pw_dir)
        return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::string> process_env(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::filesystem::path app_data_folder(const EnvLookup& env) {
    if (auto appdata = env("APPDATA")) return std::filesystem::path(*appdata);
    // The XDG rules: an empty or relative value counts as unset.
    if (auto xdg = env("XDG_CONFIG_HOME"); xdg && !xdg->empty() && xdg->front() == '/')
        return std::filesystem::path(*xdg);
    auto home = env("HOME");
    if (!home || home->empty()) home = home_from_passwd();
    if (!home) return std::filesystem::path(".config");
    return std::filesystem::path(*home) / ".config";
}

}  // namespace orvane
