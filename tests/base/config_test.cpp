/*
 * Pins the default settings, the equality that decides whether settings count as changed, the
 * enumeration names and the start values of the shared state. The literal defaults are repeated
 * here on purpose, so a changed default fails a test instead of passing unnoticed.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/config.h"
#include "base/shared.h"

using namespace orvane;

TEST(Config, Defaults) {
    const Config c = config_defaults();
    EXPECT_EQ(c.ip, "127.0.0.1");
    EXPECT_EQ(c.port, 9000);
    EXPECT_EQ(c.order.size(), 9u);
    // The default order is the identity: position i holds the module whose enumeration value is i.
    for (std::size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(static_cast<std::size_t>(c.order[i]), i);
    EXPECT_EQ(c.messages, (std::vector<std::string>{"Hey there!", "Just vibing", "Come say hi"}));
    // Length, start and end are checked apart: 8 characters of scheme and 12 of path leave 24
    // between them.
    EXPECT_EQ(c.index_url.size(), 44u);
    EXPECT_EQ(c.index_url.rfind("https://", 0), 0u);
    EXPECT_TRUE(c.index_url.ends_with("/api/avatars"));
    EXPECT_FALSE(c.share_avatars);
    EXPECT_EQ(c.countdown_date, "2027-01-01");
}

TEST(Config, Equality) {
    Config a, b;
    EXPECT_EQ(a, b);
    a.interval_secs = 0.0f;
    // Negative zero compares equal to zero although its bits differ, so a bytewise comparison
    // would fail here.
    b.interval_secs = -0.0f;
    EXPECT_EQ(a, b);
    a.avatar_height = NAN;
    b.avatar_height = NAN;
    EXPECT_NE(a, b);  // a NaN never equals itself, so such a value is saved again; harmless

    Config c, d;
    c.avatars = {{"avtr_1", "One"}, {"avtr_2", "Two"}};
    d.avatars = c.avatars;
    EXPECT_EQ(c, d);
    d.avatars[1].name = "Renamed";
    EXPECT_NE(c, d);
    // The same two entries in another order count as different, since the order of the list is
    // part of the setting.
    d.avatars = {{"avtr_2", "Two"}, {"avtr_1", "One"}};
    EXPECT_NE(c, d);
    EXPECT_FALSE(saved_avatars_equal(c.avatars, d.avatars));

    Config e;
    std::swap(e.order[0], e.order[1]);
    EXPECT_NE(e, Config{});
}

TEST(Config, EnumerationNames) {
    // Each value must survive the trip to its name and back, which also fails if two values share
    // a name.
    for (Module m : all_modules) EXPECT_EQ(module_from_name(module_name(m)), m);
    for (TextFx f : all_text_fx) EXPECT_EQ(text_fx_from_name(text_fx_name(f)), f);
    for (Accent a : all_accents) EXPECT_EQ(accent_from_name(accent_name(a)), a);
    EXPECT_FALSE(module_from_name("header").has_value());
    EXPECT_FALSE(text_fx_from_name("smallcaps").has_value());
    EXPECT_EQ(module_label(Module::Song), "Now playing");
    EXPECT_EQ(module_label(Module::Platform), "VR / Desktop");
}

TEST(Shared, StartValues) {
    const Instant start = SteadyClock::now();
    SharedRecord shared(make_shared_state(config_defaults(), start));
    auto s = shared.lock();
    EXPECT_FALSE(s->sending);
    EXPECT_EQ(s->status_text, "Stopped");
    EXPECT_EQ(s->listening, ListenState::CannotCheck);
    EXPECT_FALSE(s->quick_message.has_value());
    EXPECT_EQ(s->compose_state.sends, 0u);
    EXPECT_EQ(s->sent_ok, 0u);
    EXPECT_FALSE(s->last_sent_ok.has_value());
    // No value rather than a zero instant, so "not away" can't be mistaken for a time.
    EXPECT_FALSE(s->compose_state.afk_since.has_value());
    EXPECT_EQ(s->compose_state.session_start, start);
}
