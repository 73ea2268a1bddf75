#include "shell/album_art.h"

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "shell/motion.h"
#include "support/gui/gui_harness.h"
#include "support/test_images.h"

namespace orvane {

void PrintTo(const Rgba& c, std::ostream* os) { *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")"; }

namespace {

using test::Bytes;

ArtBytes art_of(Bytes bytes) { return std::make_shared<const Bytes>(std::move(bytes)); }

MediaSnapshot track(const std::string& key, ArtBytes art = nullptr) {
    MediaSnapshot s;
    s.title = key;
    s.track_key = key;
    s.album_art = std::move(art);
    s.playing = true;
    return s;
}

bool registered(const ImTextureData* texture) {
    const auto& list = ImGui::GetPlatformIO().Textures;
    return std::find(list.begin(), list.end(), texture) != list.end();
}

// The quads drawn with a texture in a draw list: bounds and (straight) colour of each.
struct Quad {
    ImRect rect;
    ImU32 colour = 0;
};
std::vector<Quad> quads_with(const ImDrawList* dl, const ImTextureData& texture) {
    std::vector<Quad> quads;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
        if (cmd.TexRef._TexData != &texture || cmd.UserCallback) continue;
        for (unsigned i = 0; i + 6 <= cmd.ElemCount; i += 6) {
            Quad q{ImRect(FLT_MAX, FLT_MAX, -FLT_MAX, -FLT_MAX), 0};
            for (unsigned k = 0; k < 6; ++k) {
                const ImDrawVert& v = dl->VtxBuffer[static_cast<int>(cmd.VtxOffset + dl->IdxBuffer[static_cast<int>(cmd.IdxOffset + i + k)])];
                q.rect.Add(v.pos);
                q.colour = v.col;
            }
            quads.push_back(q);
        }
    }
    return quads;
}

ImRect square(ImVec2 centre, float side) {
    return ImRect(centre.x - side / 2, centre.y - side / 2, centre.x + side / 2, centre.y + side / 2);
}

TEST(ArtAccent, ScaledTo235ThenLightened) {
    struct Case {
        Rgba album, accent;
    };
    const Case cases[] = {
        {rgb(210, 210, 210), rgb(237, 237, 237)},  // grey: 235, then 235 + 20 x 0.12 rounds to 237
        {rgb(0, 0, 0), rgb(31, 31, 31)},           // black stays 0, then 255 x 0.12 = 30.6
        {rgb(210, 105, 0), rgb(237, 134, 31)},     // 105 x 235 / 210 = 117.5, dropped to 117
        {rgb(0, 0, 210), rgb(31, 31, 237)},
        {rgb(1, 0, 0), rgb(237, 31, 31)},          // a faint colour is lifted all the way
        {rgb(90, 90, 110), rgb(200, 200, 237)},    // 90 x 235 / 110 = 192.3 -> 192, + 63 x 0.12 = 199.56
    };
    for (const auto& c : cases) EXPECT_EQ(art_accent(c.album), c.accent);
    // The grey's accent is light enough for dark text on it.
    EXPECT_EQ(make_theme(rgb(237, 237, 237)).on_accent, rgb(16, 16, 20));
}

class AlbumArtFrames : public ::testing::Test {
protected:
    test::GuiHarness gui{ImVec2(1340, 880), false};
    std::optional<AlbumArt> art;
    bool rebuilt = false;
    std::string key_ = "song";
    ArtBytes cover_;
    // The worker's two ends without its thread: the test makes the covers between frames. Every
    // buffer it is given to decode is noted.
    std::vector<ArtBytes> decoded;
    std::pair<CoverJobs, CoverWorker> covers = make_cover_worker([this](std::span<const std::uint8_t> bytes) {
        decoded.push_back(art_of(Bytes(bytes.begin(), bytes.end())));
        return make_album_cover(bytes);
    });

    // One frame in which the album art follows `snapshot`.
    void frame(const std::optional<MediaSnapshot>& snapshot, double dt = 1.0 / 60.0) {
        gui.bare_frame([&] { rebuilt = refresh_album_art(art, snapshot, gui_now(), covers.first); }, dt);
    }
    // The worker makes what was asked for since it last looked; true when there was a job.
    bool serve() { return covers.second.serve(Duration{0}) == RecvStatus::Value; }
    // A frame, the worker's turn, and the frame that takes its cover.
    void frame_and_cover(const std::optional<MediaSnapshot>& snapshot) {
        frame(snapshot);
        serve();
        frame(snapshot);
    }
};

TEST_F(AlbumArtFrames, CoverIsMadeOffTheFrameThenBecomesTwoNamedTexturesAndAColour) {
    const ArtBytes cover = art_of(test::png_bytes(test::solid_image(100, 50, 40, 80, 160)));
    frame(track("A\x1f" "B", cover));
    // The frame of the track change decodes nothing: the record is there, without a cover yet.
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(art);
    EXPECT_TRUE(decoded.empty());
    EXPECT_FALSE(art->art);
    EXPECT_FALSE(art->blur);
    EXPECT_EQ(art->track_key, "A\x1f" "B");
    EXPECT_EQ(art->accent, rgb(90, 90, 110));
    // Frames go by while the worker is busy; nothing is asked twice.
    frame(track("A\x1f" "B", cover));
    EXPECT_FALSE(rebuilt);

    ASSERT_TRUE(serve());
    EXPECT_FALSE(serve());
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(*decoded[0], *cover);
    frame(track("A\x1f" "B", cover));
    ASSERT_TRUE(rebuilt);
    ASSERT_TRUE(art->art && art->blur);
    EXPECT_EQ(art->art->name(), "album-art");
    EXPECT_EQ(art->art->data().Width, 320);
    EXPECT_EQ(art->art->data().Height, 160);
    EXPECT_EQ(art->blur->name(), "album-blur");
    EXPECT_EQ(art->blur->data().Width, 40);
    EXPECT_EQ(art->blur->data().Height, 40);
    EXPECT_EQ(art->track_key, "A\x1f" "B");
    EXPECT_DOUBLE_EQ(art->changed_at, gui.now());
    EXPECT_EQ(art->accent, rgb(52, 105, 210));
    // Handed to the renderer with the frame and uploaded.
    for (const UserTexture* t : {art->art.get(), art->blur.get()}) {
        EXPECT_TRUE(registered(&t->data()));
        EXPECT_EQ(t->data().Status, ImTextureStatus_OK);
    }
    const ImTextureData& data = art->art->data();
    const unsigned char* px = data.Pixels + (80 * data.Width + 160) * 4;
    EXPECT_EQ(Bytes(px, px + 4), (Bytes{40, 80, 160, 255}));
}

TEST_F(AlbumArtFrames, SameTrackIsNotDecodedAgain) {
    const ArtBytes cover = art_of(test::png_bytes(test::solid_image(64, 64, 200, 30, 30)));
    MediaSnapshot snapshot = track("song", cover);
    frame_and_cover(snapshot);
    ASSERT_TRUE(art && art->art);
    const UserTexture* first_art = art->art.get();
    const UserTexture* first_blur = art->blur.get();
    const double made_at = art->changed_at;
    for (int i = 0; i < 5; ++i) {
        // Fresh copies of the snapshot each frame, as the media state hands them out; playback moves.
        MediaSnapshot copy = snapshot;
        copy.position = std::chrono::seconds(i);
        copy.playing = i % 2 == 0;
        frame(copy);
        EXPECT_FALSE(rebuilt) << i;
    }
    // Bytes that go away (or change) within the same track keep what is shown.
    frame(track("song"));
    EXPECT_FALSE(rebuilt);
    frame(track("song", art_of(test::png_bytes(test::solid_image(8, 8, 0, 0, 255)))));
    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(serve());
    EXPECT_EQ(decoded.size(), 1u);
    EXPECT_EQ(art->art.get(), first_art);
    EXPECT_EQ(art->blur.get(), first_blur);
    EXPECT_DOUBLE_EQ(art->changed_at, made_at);
    EXPECT_EQ(art->accent, rgb(210, 31, 31));
}

TEST_F(AlbumArtFrames, TrackChangeDropsTheOldTexturesAtOnceAndTakesTheNewCoverWhenItIsMade) {
    frame_and_cover(track("one", art_of(test::png_bytes(test::solid_image(32, 32, 255, 0, 0)))));
    ASSERT_TRUE(art && art->art);
    const ImTextureData* old_art = &art->art->data();
    const ImTextureData* old_blur = &art->blur->data();

    const MediaSnapshot two = track("two", art_of(test::png_bytes(test::solid_image(32, 32, 0, 255, 0))));
    frame(two);
    EXPECT_TRUE(rebuilt);
    EXPECT_EQ(art->track_key, "two");
    EXPECT_FALSE(art->art);
    EXPECT_EQ(art->accent, rgb(90, 90, 110));
    EXPECT_DOUBLE_EQ(art->changed_at, gui.now());
    // The renderer is asked to free the old ones, and their records go the frame after it did.
    EXPECT_EQ(old_art->Status, ImTextureStatus_Destroyed);
    EXPECT_EQ(old_blur->Status, ImTextureStatus_Destroyed);
    frame(two);
    EXPECT_FALSE(registered(old_art));
    EXPECT_FALSE(registered(old_blur));

    // The cover comes a few frames later: the backdrop's fade starts from then.
    frame(two);
    serve();
    frame(two, 0.25);
    EXPECT_TRUE(rebuilt);
    ASSERT_TRUE(art->art);
    EXPECT_EQ(art->accent, rgb(0, 210, 0));
    EXPECT_DOUBLE_EQ(art->changed_at, gui.now());
    frame(two);
    EXPECT_TRUE(registered(&art->art->data()));

    // A new track without a cover: no textures, the grey-blue colour.
    frame(track("three"));
    EXPECT_TRUE(rebuilt);
    EXPECT_FALSE(art->art);
    EXPECT_FALSE(art->blur);
    EXPECT_EQ(art->accent, rgb(90, 90, 110));
}

TEST_F(AlbumArtFrames, BytesThatDoNotDecodeAreTriedOncePerBuffer) {
    const ArtBytes junk = art_of(Bytes{'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
    frame_and_cover(track("song", junk));
    EXPECT_TRUE(rebuilt);
    ASSERT_TRUE(art);
    EXPECT_FALSE(art->art);
    EXPECT_FALSE(art->blur);
    EXPECT_EQ(art->accent, rgb(90, 90, 110));
    EXPECT_EQ(art->undecodable, junk);
    const double tried_at = art->changed_at;
    for (int i = 0; i < 5; ++i) {
        frame(track("song", junk));
        EXPECT_FALSE(rebuilt) << i;
        EXPECT_FALSE(serve()) << i;  // not asked for again
    }
    EXPECT_DOUBLE_EQ(art->changed_at, tried_at);
    EXPECT_EQ(decoded.size(), 1u);

    // A cover claiming absurd dimensions is refused the same way, and not tried again either.
    const ArtBytes bomb = art_of(test::png_claiming(test::solid_image(1, 1, 0, 0, 0), 16000, 16000));
    frame_and_cover(track("song", bomb));
    EXPECT_TRUE(rebuilt);
    frame(track("song", bomb));
    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(serve());
    EXPECT_FALSE(art->art);

    // New bytes for the same track (a later fetch) are tried, and a good cover takes.
    frame_and_cover(track("song", art_of(test::png_bytes(test::solid_image(16, 16, 10, 20, 30)))));
    EXPECT_TRUE(rebuilt);
    EXPECT_TRUE(art->art);
    EXPECT_EQ(decoded.size(), 3u);
}

TEST_F(AlbumArtFrames, OnlyTheCoverOfTheTrackShownNowIsTaken) {
    const ArtBytes one = art_of(test::png_bytes(test::solid_image(8, 8, 255, 0, 0)));
    const ArtBytes two = art_of(test::png_bytes(test::solid_image(8, 8, 0, 255, 0)));
    const ArtBytes three = art_of(test::png_bytes(test::solid_image(8, 8, 0, 0, 255)));
    // Tracks skipped faster than covers are made: only the last one's is made.
    frame(track("one", one));
    frame(track("two", two));
    frame(track("three", three));
    serve();
    ASSERT_EQ(decoded.size(), 1u);
    EXPECT_EQ(*decoded[0], *three);
    frame(track("three", three));
    ASSERT_TRUE(art->art);
    EXPECT_EQ(art->accent, rgb(0, 0, 210));

    // A cover made for a track that is gone by the time it is ready is dropped, not shown.
    frame(track("four", one));
    serve();
    frame(track("five"));
    EXPECT_EQ(art->track_key, "five");
    EXPECT_FALSE(art->art);
    frame(track("five"));
    EXPECT_FALSE(art->art);
    EXPECT_EQ(art->accent, rgb(90, 90, 110));
}

TEST_F(AlbumArtFrames, CoverArrivingAfterTheTrackIsPickedUp) {
    frame(track("song"));
    EXPECT_TRUE(rebuilt);
    EXPECT_FALSE(art->art);
    frame(track("song"));
    EXPECT_FALSE(rebuilt);
    EXPECT_FALSE(serve());
    frame_and_cover(track("song", art_of(test::bmp_bytes(test::solid_image(20, 10, 0, 0, 200)))));
    EXPECT_TRUE(rebuilt);
    ASSERT_TRUE(art->art);
    EXPECT_EQ(art->art->data().Width, 320);
    EXPECT_EQ(art->art->data().Height, 160);
}

TEST_F(AlbumArtFrames, NothingPlayingDropsTheArt) {
    const MediaSnapshot song = track("song", art_of(test::png_bytes(test::solid_image(4, 4, 9, 9, 9))));
    frame_and_cover(song);
    ASSERT_TRUE(art && art->art);
    const ImTextureData* texture = &art->art->data();
    frame(std::nullopt);
    EXPECT_FALSE(art);
    EXPECT_FALSE(rebuilt);
    frame(std::nullopt);
    frame(std::nullopt);
    EXPECT_FALSE(registered(texture));
    // The same track back with the same bytes: its cover again, without decoding them again.
    frame_and_cover(song);
    EXPECT_TRUE(art->art);
    EXPECT_EQ(decoded.size(), 1u);
}

TEST_F(AlbumArtFrames, AccentTargetFollowsTheSettingAndTheCover) {
    Config config;
    config.accent = Accent::Orange;
    const Rgba orange = accent_color(Accent::Orange);
    std::optional<AlbumArt> none;
    frame_and_cover(track("grey", art_of(test::png_bytes(test::solid_image(10, 10, 128, 128, 128)))));
    std::optional<AlbumArt> grey = std::move(art);
    frame_and_cover(track("junk", art_of(Bytes{1, 2, 3})));
    std::optional<AlbumArt> undecodable = std::move(art);
    struct Case {
        bool from_art;
        const std::optional<AlbumArt>& art;
        Rgba target;
    };
    const Case cases[] = {
        {true, grey, rgb(237, 237, 237)}, {false, grey, orange},        {true, none, orange},
        {true, undecodable, orange},      {false, undecodable, orange}, {false, none, orange},
    };
    for (const auto& c : cases) {
        config.accent_from_art = c.from_art;
        EXPECT_EQ(accent_target(config, c.art), c.target) << c.from_art;
    }
}

TEST_F(AlbumArtFrames, AccentCrossfadesOverPointSevenSeconds) {
    const Rgba blue = accent_color(Accent::Blue), orange = accent_color(Accent::Orange);
    Rgba shown;
    gui.bare_frame([&] { shown = animate_accent(blue); });
    EXPECT_EQ(shown, blue);  // the first target shows at once
    EXPECT_TRUE(std::isinf(requested_repaint_after()));

    gui.bare_frame([&] { shown = animate_accent(orange); }, 0.1);
    EXPECT_EQ(shown, blue);  // the run starts in this frame
    gui.bare_frame([&] { shown = animate_accent(orange); }, 0.35);
    // ease-out cubic at 0.5: 0.875 of the way.
    EXPECT_EQ(shown, rgb(static_cast<std::uint8_t>(std::lround(92 + (250 - 92) * 0.875)),
                         static_cast<std::uint8_t>(std::lround(140 + (145 - 140) * 0.875)),
                         static_cast<std::uint8_t>(std::lround(255 + (60 - 255) * 0.875))));
    EXPECT_EQ(shown.a, 255);
    EXPECT_EQ(requested_repaint_after(), 0.0);
    gui.bare_frame([&] { shown = animate_accent(orange); }, 0.35);
    EXPECT_EQ(shown, orange);
    gui.bare_frame([&] { shown = animate_accent(orange); });
    EXPECT_TRUE(std::isinf(requested_repaint_after()));  // a finished crossfade costs no frames
}

TEST_F(AlbumArtFrames, BackgroundLayers) {
    const Theme theme = make_theme(rgb(92, 140, 255));
    auto glow = make_glow_texture();
    const ImRect area(0, 0, 1340, 880);
    const float w = 1340, h = 880;
    double now = 0;
    auto paint = [&](double dt) {
        gui.bare_frame(
            [&] {
                now = gui_now();
                refresh_album_art(art, track(key_, cover_), now, covers.first);
                paint_background(ImGui::GetBackgroundDrawList(), area, now, theme, *glow, art);
            },
            dt);
    };
    cover_ = art_of(test::png_bytes(test::solid_image(8, 8, 250, 250, 250)));
    paint(4.0);
    serve();
    paint(1.0);
    const double made_at = art->changed_at;
    const ImDrawList* dl = ImGui::GetBackgroundDrawList();

    // The fill, and the gradient from 0.3 of the height down to bg at alpha 235.
    EXPECT_EQ(gui.bounds_of_colour(to_imgui(theme.bg)).Max.y, 880);
    const ImRect shade = gui.bounds_of_colour(to_imgui(at_alpha(theme.bg, 235)));
    EXPECT_TRUE(test::rect_near(shade, ImRect(0, 880, 1340, 880), 0.01f));
    EXPECT_EQ(gui.count_vertices(to_imgui(at_alpha(theme.bg, 235))), 2);

    // Two glow blobs drifting on their circles, tinted with the accent.
    auto expect_blobs = [&] {
        const std::vector<Quad> blobs = quads_with(dl, glow->data());
        ASSERT_EQ(blobs.size(), 2u);
        const float t = static_cast<float>(now);
        const ImVec2 first(0.30f * w + 70 * std::cos(0.13f * t), 0.10f * h + 50 * std::sin(0.13f * t));
        const ImVec2 second(0.85f * w + 70 * std::cos(2.4f + 0.13f * t), 0.75f * h + 50 * std::sin(2.4f + 0.13f * t));
        EXPECT_TRUE(test::rect_near(blobs[0].rect, square(first, 1000), 0.05f));
        EXPECT_TRUE(test::rect_near(blobs[1].rect, square(second, 820), 0.05f));
        EXPECT_EQ(blobs[0].colour, to_imgui(at_alpha(theme.accent_color, 30)));
        EXPECT_EQ(blobs[1].colour, to_imgui(at_alpha(theme.accent_color, 20)));
    };
    expect_blobs();

    // The blurred cover is invisible in its first frame and fades in over 1.4 s.
    EXPECT_TRUE(quads_with(dl, art->blur->data()).empty());
    EXPECT_EQ(requested_repaint_after(), 0.0);
    paint(0.7);
    ASSERT_NEAR(now - made_at, 0.7, 1e-6);  // frame times are floats
    std::vector<Quad> backdrop = quads_with(dl, art->blur->data());
    ASSERT_EQ(backdrop.size(), 1u);
    // Halfway: e = 0.875, grey 61 at alpha 223, i.e. grey 70 at alpha 223 once straight.
    EXPECT_EQ(backdrop[0].colour, IM_COL32(70, 70, 70, 223));
    const float t = static_cast<float>(now);
    const ImVec2 centre(w / 2 + 50 * std::sin(0.09f * t), 0.15f * h + 35 * std::cos(0.06f * t));
    EXPECT_TRUE(test::rect_near(backdrop[0].rect, square(centre, 1.35f * w), 0.05f));
    expect_blobs();
    paint(0.7);
    backdrop = quads_with(dl, art->blur->data());
    ASSERT_EQ(backdrop.size(), 1u);
    EXPECT_EQ(backdrop[0].colour, IM_COL32(70, 70, 70, 255));

    // No cover: no backdrop.
    key_ = "next";
    cover_ = nullptr;
    paint(0.1);
    paint(0.1);
    EXPECT_FALSE(art->blur);
    expect_blobs();
    const auto& user_textures = ImGui::GetCurrentContext()->UserTextures;
    for (const ImDrawCmd& cmd : dl->CmdBuffer) {
        if (cmd.TexRef._TexData == &glow->data()) continue;
        EXPECT_EQ(std::find(user_textures.begin(), user_textures.end(), cmd.TexRef._TexData), user_textures.end());
    }
}

}  // namespace
}  // namespace orvane
