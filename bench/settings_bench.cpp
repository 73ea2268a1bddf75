// The settings file is written on the window's thread at the end of every frame that changed a
// setting (a dragged slider: every frame), so serialising and the durable write both count.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "engine/settings_file.h"

using namespace orvane;

namespace {

// A well-used set-up: a full saved-avatar list and a signed-in session.
Config busy_config() {
    Config c = config_defaults();
    c.messages = {"Hey there!", "Just vibing \U0001F3B5", "Come say hi", "AFK soon", "\u3053\u3093\u306b\u3061\u306f"};
    for (int i = 0; i < 120; ++i)
        c.avatars.push_back({"avtr_" + std::to_string(10000000 + i) + "-1234-4abc-8def-0123456789ab",
                             "Avatar number " + std::to_string(i)});
    c.vrc_cookie = "auth=authcookie_5f0e7c2a-91d3-4b6e-a0c1-0d9b3e8f7a21";
    return c;
}

const CookieProtection& keyed() {
    static const CookieProtection protection(*random_cookie_key());
    return protection;
}

}  // namespace

static void BM_SettingsSerialise(benchmark::State& st) {
    const Config c = busy_config();
    for (auto _ : st) benchmark::DoNotOptimize(serialise_config(c, keyed()));
}
BENCHMARK(BM_SettingsSerialise);

static void BM_SettingsRead(benchmark::State& st) {
    const std::string text = serialise_config(busy_config(), keyed());
    st.SetBytesProcessed(0);
    for (auto _ : st) benchmark::DoNotOptimize(config_from_text(text, keyed()));
    st.SetBytesProcessed(static_cast<std::int64_t>(st.iterations() * text.size()));
}
BENCHMARK(BM_SettingsRead);

// The whole save: temporary file, fsync, rename. Depends on the disk under the temporary folder.
static void BM_SettingsSave(benchmark::State& st) {
    std::string dir = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        st.SkipWithError("mkdtemp");
        return;
    }
    const auto path = std::filesystem::path(dir) / "OrvaneChatbox/config-v3.json";
    Config c = busy_config();
    for (auto _ : st) {
        c.avatar_height += 0.01f;
        if (!save_config(c, keyed(), path)) st.SkipWithError("save failed");
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SettingsSave)->Unit(benchmark::kMicrosecond);
