// The avatar catalog's log parsing (budget: at least 200 MB/s) and one pass over a log that grew by a
// few lines (it should cost the new bytes only, whatever the file's size).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "vrchat/avatar_catalog.h"

using namespace orvane;

namespace {

std::string sample_log(std::size_t bytes) {
    const char* lines[] = {
        "2026.12.17 05:00:00 Log        -  [Behaviour] Switching Kiwi to avatar Cool Cat\n",
        "2026.12.17 05:00:00 Log        -  [Network Processing] RPC: 1234 ProcessEvent queued for later\n",
        "2026.12.17 05:00:00 Debug      -  [AssetBundleDownloadManager] Loaded asset bundle from cache\n",
        "2026.12.17 05:00:00 Log        -  [Behaviour] OnPlayerJoined Pip (usr_0a1b2c3d-4e5f)\n",
        "2026.12.17 05:00:00 Warning    -  Material doesn't have a texture property '_MainTex'\n",
        "2026.12.17 05:00:00 Log        -  [Always] Received executive message: nothing to see here\n",
        "2026.12.17 05:00:00 Log        -  [UdonBehaviour] Ran event _update on some object in the world\n",
        "2026.12.17 05:00:00 Log        -  [Behaviour] Configuring local player\n",
    };
    std::string out;
    for (std::size_t i = 0; out.size() < bytes; ++i) out += lines[i % 8];
    return out;
}

}  // namespace

static void BM_CatalogParseLog(benchmark::State& st) {
    const std::string text = sample_log(4 << 20);
    for (auto _ : st) {
        AvatarCatalog c;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t lf = text.find('\n', start);
            parse_log_line(c, std::string_view(text).substr(start, lf - start));
            start = lf + 1;
        }
        benchmark::DoNotOptimize(c);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * text.size()));
}
BENCHMARK(BM_CatalogParseLog)->Unit(benchmark::kMillisecond);

static void BM_CatalogPassAfterAFewLines(benchmark::State& st) {
    const auto dir = std::filesystem::temp_directory_path() / ("orvane-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto log = dir / "output_log_bench.txt";
    {
        std::ofstream out(log, std::ios::binary);
        out << sample_log(static_cast<std::size_t>(st.range(0)));
    }
    AvatarCatalogRecord record;
    LogFollower follower;
    const NewestLogFn newest = [&] { return std::optional<std::filesystem::path>(log); };
    catalog_pass(follower, record, newest);
    const std::string few = sample_log(300);
    std::ofstream out(log, std::ios::binary | std::ios::app);
    for (auto _ : st) {
        out << few;
        out.flush();
        catalog_pass(follower, record, newest);
    }
    st.SetBytesProcessed(static_cast<int64_t>(st.iterations() * few.size()));
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CatalogPassAfterAFewLines)->Arg(1 << 20)->Arg(64 << 20);
