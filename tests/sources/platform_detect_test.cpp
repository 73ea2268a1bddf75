/*
 * Checks detect_platform, which takes a process table and a callback that finds the log. Together
 * the table rows fix an order: without a VRChat process the answer is NotRunning, then the --no-vr
 * argument counts, then the markers in the log, and last whether a VR runtime process is listed.
 * The other tests count how often the callback is asked and hand it a path that holds no text.
 */
#include <gtest/gtest.h>

#include "sources/platform_detect.h"
#include "support/temp_dir.h"

using namespace orvane;
using namespace orvane::test;

namespace {
ProcessInfo proc(std::string name, std::vector<std::string> args = {}) {
    ProcessInfo p;
    p.name = std::move(name);
    p.args = std::move(args);
    // A process given no arguments gets its own name as argv[0], so proc("vrserver") has args
    // {"vrserver"}; the name must be set before this line.
    if (p.args.empty()) p.args.push_back(p.name);
    return p;
}
}  // namespace

TEST(DetectPlatform, DecisionTable) {
    const ProcessInfo vrchat = proc("VRChat.exe", {"C:\\VRChat\\VRChat.exe", "--profile=0"});
    const ProcessInfo vrchat_desktop = proc("VRChat.exe", {"C:\\VRChat\\VRChat.exe", "--No-VR"});
    const std::string filler(600'000, 'x');
    struct Case {
        const char* what;
        std::vector<ProcessInfo> processes;
        std::optional<std::string> log;  // nothing: no log file at all
        VrMode expected;
    };
    // The limit rows turn on 524,288 bytes. After 524,282 bytes of filler only "XR Dev" falls
    // inside, so the None goes unseen and vrserver gives Vr. After 524,278 bytes the ten
    // characters of "XR Device:" end exactly at the limit, and as that row lists no runtime, only
    // the marker can give Vr.
    const std::vector<Case> cases = {
        {"empty process table", {}, "XR Device: OpenXR", VrMode::NotRunning},
        {"only a VR runtime", {proc("vrserver.exe")}, "XR Device: OpenXR", VrMode::NotRunning},
        {"--no-vr in any case", {vrchat_desktop, proc("vrserver.exe")}, "XR Device: OpenXR", VrMode::Desktop},
        {"--no-vr inside a longer argument does not count", {proc("VRChat.exe", {"x", "--no-vr=1"}), proc("vrserver")},
         std::nullopt, VrMode::Vr},
        {"capital name", {proc("VRCHAT.EXE"), proc("vrserver.exe")}, std::nullopt, VrMode::Vr},
        {"log argument marker", {vrchat, proc("vrserver")}, "Arg: --no-vr\nXR Device: OpenXR", VrMode::Desktop},
        {"no XR device beats a later device", {vrchat, proc("vrserver")}, "XR Device: None\n...\nXR Device: OpenVR",
         VrMode::Desktop},
        {"XR device in the log", {vrchat}, "2024 Log - XR Device: OpenXR", VrMode::Vr},
        {"no marker, SteamVR on Windows", {vrchat, proc("vrserver.exe")}, "plain log", VrMode::Vr},
        {"no marker, Oculus", {vrchat, proc("OVRServer_x64.exe")}, "plain log", VrMode::Vr},
        {"no marker, Monado", {vrchat, proc("monado-service")}, "plain log", VrMode::Vr},
        {"no marker, WiVRn", {vrchat, proc("wivrn-server")}, "plain log", VrMode::Vr},
        {"no marker, no runtime", {vrchat, proc("steam")}, "plain log", VrMode::Desktop},
        {"no log, runtime", {vrchat, proc("vrserver")}, std::nullopt, VrMode::Vr},
        {"no log, no runtime", {vrchat}, std::nullopt, VrMode::Desktop},
        {"marker past the read limit", {vrchat}, filler + "XR Device: OpenXR", VrMode::Desktop},
        {"marker cut by the read limit", {vrchat, proc("vrserver")},
         std::string(524'288 - 6, 'x') + "XR Device: None", VrMode::Vr},
        {"marker just inside the limit", {vrchat}, std::string(524'288 - 10, 'x') + "XR Device:", VrMode::Vr},
        {"invalid UTF-8 before the marker", {vrchat}, "\xff\xfe\xc3 XR Device: None", VrMode::Desktop},
        {"the last VRChat process decides", {vrchat_desktop, vrchat, proc("vrserver")}, "plain log", VrMode::Vr},
        {"the last VRChat process decides (other order)", {vrchat, vrchat_desktop, proc("vrserver")},
         "XR Device: OpenXR", VrMode::Desktop},
    };
    for (const auto& c : cases) {
        // A fresh directory for each row keeps one row's log from being there for the next.
        TempDir dir;
        std::optional<std::filesystem::path> log;
        if (c.log) {
            log = dir / "output_log_x.txt";
            write_file(*log, *c.log);
        }
        EXPECT_EQ(detect_platform(c.processes, [&] { return log; }), c.expected) << c.what;
    }
}

TEST(DetectPlatform, LogIsReadOnlyWhenTheArgumentsDoNotTell) {
    int asked = 0;
    const LogFinder finder = [&] {
        ++asked;
        return std::optional<std::filesystem::path>();
    };
    // The process table alone settles both calls: the first by its argument, here in capitals, the
    // second because no VRChat runs.
    detect_platform({proc("VRChat.exe", {"VRChat.exe", "--NO-VR"})}, finder);
    detect_platform({proc("notepad.exe")}, finder);
    EXPECT_EQ(asked, 0);
    // With only its name as argument VRChat leaves the mode open, so the callback is asked, and
    // just once.
    detect_platform({proc("VRChat.exe")}, finder);
    EXPECT_EQ(asked, 1);
}

TEST(DetectPlatform, UnreadableLogFallsBackToTheRuntimeRule) {
    TempDir dir;
    std::filesystem::create_directory(dir / "output_log_dir.txt");
    const LogFinder folder = [&] { return std::optional(dir / "output_log_dir.txt"); };
    // These two calls differ only in the runtime process, so that alone must turn the result.
    EXPECT_EQ(detect_platform({proc("VRChat.exe"), proc("vrserver.exe")}, folder), VrMode::Vr);
    EXPECT_EQ(detect_platform({proc("VRChat.exe")}, folder), VrMode::Desktop);
}
