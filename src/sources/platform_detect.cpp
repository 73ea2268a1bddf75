#include "sources/platform_detect.h"

#include <string>

#include "base/text.h"
#include "platform/file_read.h"

namespace orvane {

bool is_vr_runtime(std::string_view name) {
    const std::string n = ascii_lower(name);
    return n == "vrserver.exe" || n == "ovrserver_x64.exe" || n == "vrserver" || n == "monado-service" ||
           n == "wivrn-server";
}

VrMode detect_platform(const std::vector<ProcessInfo>& processes, const LogFinder& newest_log) {
    bool vrchat = false;
    bool no_vr = false;
    bool runtime = false;
    for (const auto& p : processes) {
        if (ascii_lower(p.name) == "vrchat.exe") {
            vrchat = true;
            no_vr = false;
            for (const auto& arg : p.args)
                if (ascii_lower(arg) == "--no-vr") no_vr = true;
        } else if (is_vr_runtime(p.name)) {
            runtime = true;
        }
    }
    if (!vrchat) return VrMode::NotRunning;
    if (no_vr) return VrMode::Desktop;
    if (const auto log = newest_log ? newest_log() : std::nullopt) {
        if (auto head = read_file_head(*log, platform_log_limit)) {
            // The markers are ASCII and lossy decoding keeps every ASCII byte as it is, so searching
            // the raw bytes finds exactly what the decoded text would hold.
            const std::string& text = *head;
            if (text.find("Arg: --no-vr") != std::string::npos || text.find("XR Device: None") != std::string::npos)
                return VrMode::Desktop;
            if (text.find("XR Device:") != std::string::npos) return VrMode::Vr;
        }
    }
    return runtime ? VrMode::Vr : VrMode::Desktop;
}

}  // namespace orvane
