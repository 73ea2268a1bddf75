/*
 * Runs the sender against real loopback sockets and checks both the datagrams that arrive and what
 * it writes to the shared record. Most tests use Rig: they change the record under its lock,
 * advance a manual clock one cycle at a time, then read the socket and the record, so timing is
 * exact without sleeping. The probe tests before them check how a target is matched with the
 * system's table of UDP ports. Two sender tests do without Rig: one calls sender_loop with an
 * address already in use, and the last runs the sender thread in real time against oscdump.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <thread>

#include "engine/sender.h"
#include "support/child_process.h"
#include "support/osc_peer.h"
#include "support/temp_dir.h"
#include "support/tz.h"

using namespace orvane;
using namespace std::string_literals;
using namespace std::chrono_literals;
using orvane::test::TempDir;
using orvane::test::write_file;

namespace {

const std::string table_header =
    "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n";

std::string table_with_port(int port) {
    char row[128];
    std::snprintf(row, sizeof row, "  7: 0100007F:%04X 00000000:0000 07 00000000:00000000 00:00000000 00000000 0 0 1\n",
                  port);
    return table_header + row;
}

// Decoding keeps a message's first argument only: the flags are checked on the raw bytes.
OscMessage input(const std::string& text) {
    return OscMessage{"/chatbox/input", text};
}
OscMessage typing(bool on) { return OscMessage{"/chatbox/typing", on}; }

// The sender driven cycle by cycle on a manual clock, sending to a socket of ours that stands in for
// VRChat. The endpoint table is the machine's own unless a case writes a fixture.
struct Rig {
    // The status text holds a local time of day, so the zone is pinned here and the wall clock in
    // the constructor; together they give "15:07:09" on any machine.
    orvane::test::ScopedTimeZone tz{"UTC"};
    ManualClock clock;
    TempDir dir;
    // Port 0 lets the system pick a free port, which the constructor then copies into the config
    // as the sender's target.
    UdpSocket vrchat = std::move(*UdpSocket::bind("127.0.0.1:0"));
    // Shared pointers: the sender is built from these same records, so what a test writes here is
    // what the next cycle reads.
    SenderRecords records{std::make_shared<SharedRecord>(), std::make_shared<Guarded<MediaState>>(),
                          std::make_shared<Guarded<LyricsState>>(), std::make_shared<Guarded<SysStats>>()};
    // Optional because the sender can only be built at the end of the constructor, once the shared
    // record is filled and the wall clock is set.
    std::optional<ChatboxSender> sender;

    // The word "fixture" stands for a file named udp inside this rig's own directory; other values
    // are used as the path itself. The file is not created here, so a fixture rig whose test
    // writes none runs with a missing table.
    explicit Rig(std::string udp_table = proc_udp_table) {
        Config config;
        config.ip = "127.0.0.1";
        config.port = vrchat.local_port();
        config.messages = {"hello"};
        // With the other parts off, the single message is the whole text, which lets tests expect
        // exactly "hello".
        config.show_music = config.show_progress = config.show_lyrics = config.show_time = false;
        *records.shared->lock() = make_shared_state(config, clock.now());
        clock.set_wall(std::chrono::system_clock::from_time_t(1767625629));  // 2026-01-05 15:07:09 UTC
        if (udp_table == "fixture") udp_table = (dir / "udp").string();
        sender.emplace(records, std::move(*UdpSocket::bind("0.0.0.0:0")), clock, udp_table);
    }
    // The handle keeps the record locked for as long as it lives. Used as a temporary it is
    // released at the end of the statement; a named one belongs in its own block that ends before
    // cycles(), because a cycle works on the same record.
    SharedRecord::Handle shared() { return records.shared->lock(); }
    // "Song" by "Artist" playing from `position` as of now; gives its track key.
    std::string play(Duration position = Duration::zero()) {
        MediaSnapshot m;
        m.title = "Song";
        m.artist = "Artist";
        m.track_key = make_track_key(m.title, m.artist);
        m.duration = 300s;
        m.position = position;
        // The position belongs to this instant, and the sender adds the time passed since: a song
        // started at 1 s is at 1.1 s one cycle later.
        m.updated_at = clock.now();
        m.playing = true;
        records.media->lock()->snapshot = m;
        // The lyrics record must carry this same key for its lines to be taken as belonging to the
        // playing track.
        return m.track_key;
    }
    void cycles(int n) {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the cycle runs, so the n-th cycle sees n times 0.1 s since
            // the start.
            clock.advance(sender_cycle);
            sender->cycle();
        }
    }
    // Reading empties the socket, so each call returns only what has arrived since the one before,
    // and an empty result means silence over just that stretch.
    std::vector<OscMessage> received() { return orvane::test::drain_messages(vrchat); }
    // Cycles until something arrives (at most `limit`); the number of cycles it took. What arrived is
    // kept in `arrived`.
    std::vector<OscMessage> arrived;
    // Checks after every single cycle, so the count is the exact moment of arrival in steps of 0.1
    // s; -1 means that nothing came within `limit`. The messages have left the socket by then, so
    // callers must look in `arrived` and not call received() again.
    int cycles_until_received(int limit) {
        for (int i = 1; i <= limit; ++i) {
            cycles(1);
            arrived = received();
            if (!arrived.empty()) return i;
        }
        return -1;
    }
};

}  // namespace

TEST(ListeningProbe, OnlyLocalTargetsAreChecked) {
    TempDir dir;
    const auto table = (dir / "udp").string();
    write_file(table, table_with_port(9000));
    struct Case {
        const char* ip;
        int port;
        ListenState expected;
    };
    const std::vector<Case> cases = {
        {"127.0.0.1", 9000, ListenState::Listening},
        {"localhost", 9000, ListenState::Listening},
        {"127.1.2.3", 9000, ListenState::Listening},
        {" \t127.0.0.1\u3000", 9000, ListenState::Listening},
        {"127.0.0.1", 9001, ListenState::NotListening},
        {"LOCALHOST", 9000, ListenState::CannotCheck},
        {"192.168.1.20", 9000, ListenState::CannotCheck},  // the table lists the port, but is not read
        {"::1", 9000, ListenState::CannotCheck},
        {"0.0.0.0", 9000, ListenState::CannotCheck},
        {"myhost", 9000, ListenState::CannotCheck},
        {"", 9000, ListenState::CannotCheck},
    };
    for (const auto& c : cases)
        EXPECT_EQ(probe_listening(c.ip, static_cast<std::uint16_t>(c.port), table), c.expected) << c.ip;
    // An unreadable table must not be taken for an empty one: NotListening keeps the sender from
    // sending, while CannotCheck lets it go ahead.
    EXPECT_EQ(probe_listening("127.0.0.1", 9000, (dir / "missing").string()), ListenState::CannotCheck);
}

// Uses the default table, so this checks parsing of the system's real rows. The first probe shows
// that the port is absent before oscdump opens it, so the second result can only come from
// oscdump.
TEST(ListeningProbe, SeesOscdumpInTheMachinesTable) {
    const int port = orvane::test::free_udp_port();
    EXPECT_EQ(probe_listening("127.0.0.1", static_cast<std::uint16_t>(port)), ListenState::NotListening);
    orvane::test::OscDump dump(port);
    ASSERT_TRUE(dump.ready());
    EXPECT_EQ(probe_listening(" localhost ", static_cast<std::uint16_t>(port)), ListenState::Listening);
}

TEST(Sender, StoppedSendsNothingAndProbesEveryTwoSeconds) {
    Rig rig("fixture");
    write_file(rig.dir / "udp", table_with_port(rig.vrchat.local_port()));
    rig.cycles(1);
    EXPECT_EQ(rig.shared()->status_text, "Stopped");
    EXPECT_EQ(rig.shared()->listening, ListenState::Listening);

    // The port vanishes from the table just after the first probe, and the record must keep the
    // old answer until the next one is due. Nineteen cycles reach 1.9 s and change nothing; the
    // twentieth reaches 2 s and reads the file again.
    write_file(rig.dir / "udp", table_header);
    rig.cycles(19);  // 1.9 s after the first probe
    EXPECT_EQ(rig.shared()->listening, ListenState::Listening);
    rig.cycles(1);
    EXPECT_EQ(rig.shared()->listening, ListenState::NotListening);
    std::remove((rig.dir / "udp").c_str());
    rig.cycles(20);
    EXPECT_EQ(rig.shared()->listening, ListenState::CannotCheck);
    // Probing goes on while stopped, but it must not put anything on the wire or count as a send.
    EXPECT_TRUE(rig.received().empty());
    EXPECT_EQ(rig.shared()->compose_state.sends, 0u);
}

// Switching off sends an empty text and typing off, even though typing was never on here, and does
// so once only.
TEST(Sender, SwitchingOnSendsAtOnceAndOffClearsOnce) {
    Rig rig;
    rig.cycles(3);
    rig.shared()->sending = true;
    rig.cycles(1);
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("hello")});
    const Instant sent_at = rig.clock.now();

    rig.shared()->sending = false;
    rig.cycles(1);
    EXPECT_EQ(rig.received(), (std::vector<OscMessage>{input(""), typing(false)}));
    rig.cycles(5);
    EXPECT_TRUE(rig.received().empty());
    EXPECT_EQ(rig.shared()->status_text, "Stopped");

    // On again within the interval (2 s): the clearing message was no send, so the pacing holds.
    rig.shared()->sending = true;
    // Six cycles have passed since the send, one for the clearing and five silent ones, so 14 more
    // complete the 2 s. Had the clearing counted as a send, it would take 19.
    EXPECT_EQ(rig.cycles_until_received(30), 14);
    EXPECT_EQ(rig.clock.now() - sent_at, 2s);
    EXPECT_EQ(rig.shared()->compose_state.sends, 2u);
}

TEST(Sender, ClearingMessageIsEmptyShownAtOnceWithoutSound) {
    Rig rig;
    // The setting shows in the normal message as TT, which makes the TF of the clearing message a
    // real check and not just the default.
    rig.shared()->config.notify_sound = true;
    rig.shared()->sending = true;
    rig.cycles(1);
    rig.shared()->sending = false;
    rig.cycles(3);
    // The raw bytes: ",sTF" with an empty text, whatever the sound setting.
    std::vector<std::uint8_t> buffer(1024);
    std::vector<std::string> datagrams;
    while (auto n = rig.vrchat.receive(buffer, false)) datagrams.emplace_back(buffer.begin(), buffer.begin() + *n);
    // Three cycles ran after switching off, so exactly three datagrams also shows that the
    // clearing pair was not repeated.
    ASSERT_EQ(datagrams.size(), 3u);
    EXPECT_EQ(datagrams[0], "/chatbox/input\0\0"s ",sTT\0\0\0\0"s "hello\0\0\0"s);
    EXPECT_EQ(datagrams[1], "/chatbox/input\0\0"s ",sTF\0\0\0\0"s "\0\0\0\0"s);
    EXPECT_EQ(datagrams[2], "/chatbox/typing\0"s ",F\0\0"s);
}

TEST(Sender, TypingIndicator) {
    Rig rig;
    // Long enough that no second text falls due during the steps, which take 1.1 s in all;
    // whatever arrives is then a typing message or the clearing text.
    rig.shared()->config.interval_secs = 100;
    rig.shared()->sending = true;
    rig.cycles(1);
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("hello")});  // typing off: nothing to change

    struct Step {
        const char* name;
        bool sending;
        bool typing;
        bool indicator;
        std::vector<OscMessage> expected;
    };
    // The steps run on one rig and each starts from the state the one before left, so their order
    // matters. The wanted state is on only while sending, typing and the indicator are all on, and
    // a message goes out only when it differs from the last one sent. Stopping resets that memory
    // to off, so the last step sends typing again; its text still waits for the 100 s interval.
    const std::vector<Step> steps = {
        {"typing starts", true, true, true, {typing(true)}},
        {"not repeated", true, true, true, {}},
        {"indicator switched off while typing", true, true, false, {typing(false)}},
        {"typing with the indicator off", true, true, false, {}},
        {"indicator back on", true, true, true, {typing(true)}},
        {"typing ends", true, false, true, {typing(false)}},
        {"typing again", true, true, true, {typing(true)}},
        {"sending off while typing", false, true, true, {input(""), typing(false)}},
        {"no typing while sending is off", false, true, true, {}},
        {"no typing while sending is off, indicator toggled", false, false, false, {}},
        {"on again: typing is sent anew", true, true, true, {typing(true)}},
    };
    for (const auto& s : steps) {
        {
            auto shared = rig.shared();
            shared->sending = s.sending;
            shared->typing = s.typing;
            shared->config.typing_indicator = s.indicator;
        }
        rig.cycles(1);
        EXPECT_EQ(rig.received(), s.expected) << s.name;
    }
}

// An attempt is counted in `sends` and uses up `send_now` however it ends, while `sent_ok` and
// `last_sent_ok` move only when the send succeeded. A success says nothing about arrival, since
// UDP gives no receipt: with the table missing the message goes to a port nobody has open, and the
// status still says "Sent".
TEST(Sender, StatusTexts) {
    const int free_port = orvane::test::free_udp_port();
    struct Case {
        const char* name;
        std::string ip;  // "" keeps 127.0.0.1
        bool to_free_port;
        bool table_missing;
        std::string status;
        std::uint64_t sent_ok;
        bool arrives;
    };
    const std::vector<Case> cases = {
        {"listening", "", false, false, "Sent \u00B7 15:07:09", 1, true},
        {"blanks around the address", "  127.0.0.1 \t", false, false, "Sent \u00B7 15:07:09", 1, true},
        {"localhost", "localhost", false, false, "Sent \u00B7 15:07:09", 1, true},
        {"nothing bound to the port", "", true, false,
         "VRChat isn't listening on port " + std::to_string(free_port), 0, false},
        {"cannot check", "", true, true, "Sent \u00B7 15:07:09", 1, false},
        {"IPv6 target", "::1", false, false, "Send failed: failed to look up \"::1\": ", 0, false},
        {"blank address", " ", false, false, "Send failed: ", 0, false},
    };
    for (const auto& c : cases) {
        Rig rig(c.table_missing ? "fixture" : proc_udp_table);
        {
            auto shared = rig.shared();
            if (!c.ip.empty()) shared->config.ip = c.ip;
            if (c.to_free_port) shared->config.port = static_cast<std::uint16_t>(free_port);
            shared->sending = true;
        }
        rig.cycles(1);
        auto shared = rig.shared();
        // Only the beginning is compared, because the reason after "Send failed" comes from the
        // system and its wording varies.
        EXPECT_EQ(shared->status_text.substr(0, c.status.size()), c.status) << c.name << ": " << shared->status_text;
        EXPECT_EQ(shared->sent_ok, c.sent_ok) << c.name;
        EXPECT_EQ(shared->last_sent_ok.has_value(), c.sent_ok > 0) << c.name;
        EXPECT_EQ(shared->compose_state.sends, 1u) << c.name;
        EXPECT_FALSE(shared->send_now) << c.name;
        EXPECT_EQ(!rig.received().empty(), c.arrives) << c.name;
    }
}

// The lookup runs while sending is off, so the window can show the address or its error before
// anything is sent.
TEST(Sender, PublishesItsAddressLookupForTheWindow) {
    Rig rig;
    const std::string port = std::to_string(rig.vrchat.local_port());
    rig.shared()->config.ip = "localhost";
    rig.cycles(1);
    // Takes a copy, as the record is unlocked again at the end of this statement and the next
    // cycles replace its lookup.
    const auto first = rig.shared()->address_lookup;
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->target, "localhost:" + port);
    // The address is stored in network byte order, hence htonl around the host-order constant.
    EXPECT_EQ(first->ipv4, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(first->error, "");
    // A changed address is looked up at the next cycle; a failed one keeps its reason.
    rig.shared()->config.ip = "::1";
    rig.cycles(1);
    const auto second = rig.shared()->address_lookup;
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->target, "::1:" + port);
    EXPECT_NE(second->error, "");
}

// A failed attempt starts the interval like a good one, so a bad address is not retried ten times
// a second. Correcting the address does not shorten the wait either: 19 cycles bring nothing, and
// the twentieth, 2 s after the failure, sends.
TEST(Sender, FailedSendsArePacedLikeOthers) {
    Rig rig;
    rig.shared()->config.ip = "::1";
    rig.shared()->sending = true;
    rig.cycles(1);
    const std::string failed = rig.shared()->status_text;
    EXPECT_EQ(failed.rfind("Send failed: ", 0), 0u) << failed;
    rig.shared()->config.ip = "127.0.0.1";
    rig.cycles(19);
    EXPECT_TRUE(rig.received().empty());
    EXPECT_EQ(rig.shared()->status_text, failed);  // kept while no send is due
    rig.cycles(1);
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("hello")});
    EXPECT_EQ(rig.shared()->sent_ok, 1u);
}

// `taken` holds the port for the whole test, so the sender's own bind must fail. The loop runs on
// the test's own thread here, and the reason has to be in the status text by the time it returns.
TEST(Sender, SocketThatCannotBeBound) {
    auto taken = UdpSocket::bind("127.0.0.1:0");
    ASSERT_TRUE(taken.ok());
    auto shared = std::make_shared<SharedRecord>();
    SenderRecords records{shared, std::make_shared<Guarded<MediaState>>(), std::make_shared<Guarded<LyricsState>>(),
                          std::make_shared<Guarded<SysStats>>()};
    SenderOptions options;
    options.bind_address = "127.0.0.1:" + std::to_string(taken->local_port());
    sender_loop(records, real_clock(), options);  // returns at once
    EXPECT_EQ(shared->lock()->status_text, "Socket error: bind: Address already in use");
}

TEST(Sender, QuickMessage) {
    Rig rig;
    {
        // Set together under one lock and released before the cycles start. The hold of 5 s counts
        // from this moment, not from when the message is first sent.
        auto shared = rig.shared();
        shared->config.interval_secs = 10;
        shared->config.quick_hold_secs = 5;
        shared->quick_message = "brb";
        shared->quick_message_at = rig.clock.now();
        shared->send_now = true;
    }
    rig.cycles(10);  // posted while sending is off: the flag waits
    EXPECT_TRUE(rig.shared()->send_now);
    rig.shared()->sending = true;
    rig.cycles(1);
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("brb")});
    EXPECT_FALSE(rig.shared()->send_now);

    // Posted 0.4 s after a send: sent 1.0 s after that send.
    rig.cycles(4);
    rig.shared()->send_now = true;
    // The message does not jump the queue entirely: 1 s must lie between two sends, so four cycles
    // already passed plus six make ten.
    EXPECT_EQ(rig.cycles_until_received(20), 6);
    // Posted 3 s after a send with interval 10: sent in the next cycle; by now the hold has run out.
    rig.cycles(29);
    rig.shared()->send_now = true;
    rig.cycles(1);
    // By now 10 + 1 + 4 + 6 + 29 + 1 = 51 cycles have run, 5.1 s since posting, so the 5 s hold is
    // over. `send_now` still forces a send well before the 10 s interval, but the text is the
    // ordinary one.
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("hello")});
}

TEST(Sender, NewLyricLinesWaitOneAndAHalfSeconds) {
    Rig rig;
    const std::string key = rig.play();
    std::vector<LyricLine> lines;
    // Line i starts at i times 0.4 s, so 40 lines cover 16 s, far more than the 3.1 s this test
    // plays.
    for (int i = 0; i < 40; ++i) lines.push_back({"line " + std::to_string(i), std::chrono::milliseconds(i * 400)});
    *rig.records.lyrics->lock() = LyricsState{key, LyricsStatus::synced(lines), false};
    {
        auto shared = rig.shared();
        shared->config.show_lyrics = true;
        shared->config.show_status = false;
        shared->config.interval_secs = 10;
        shared->sending = true;
    }
    rig.cycles(1);  // 0.1 s: line 0
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("\u266A line 0")});
    // Lines change every 0.4 s; the next send comes 1.5 s later with the newest line.
    EXPECT_EQ(rig.cycles_until_received(30), 15);
    EXPECT_EQ(rig.arrived, std::vector<OscMessage>{input("\u266A line 4")});
    EXPECT_EQ(rig.shared()->compose_state.sends, 2u);

    // Lyrics switched off: the line becomes absent, which is a change too.
    rig.shared()->config.show_lyrics = false;
    rig.shared()->config.show_status = true;
    // The interval is still 10 s, so without a change of line nothing would arrive within 30
    // cycles and this would be -1.
    EXPECT_EQ(rig.cycles_until_received(30), 15);
    EXPECT_EQ(rig.arrived, std::vector<OscMessage>{input("hello")});
}

// A positive offset moves the looked-up position forward. Without it 1.1 s would give "early", and
// with the sign reversed the position would be -3.4 s, before the first line.
TEST(Sender, SendsTheLyricLineAtTheShiftedPosition) {
    Rig rig;
    const std::string key = rig.play(1s);
    *rig.records.lyrics->lock() = LyricsState{key, LyricsStatus::synced({{"early", 0ms}, {"later", 5s}}), false};
    {
        auto shared = rig.shared();
        shared->config.show_lyrics = true;
        shared->config.show_status = false;
        shared->config.lyrics_offset_ms = 4500;  // the user's timing: lines 4.5 s sooner
        shared->sending = true;
    }
    rig.cycles(1);  // 1.1 s into the song, 5.6 s with the offset
    EXPECT_EQ(rig.received(), std::vector<OscMessage>{input("\u266A later")});
}

TEST(SenderThread, AgainstOscdump) {
    const int port = orvane::test::free_udp_port();
    orvane::test::OscDump dump(port);
    ASSERT_TRUE(dump.ready());
    auto shared = std::make_shared<SharedRecord>();
    {
        auto s = shared->lock();
        s->config.port = static_cast<std::uint16_t>(port);
        s->config.messages = {"hi from the test"};
        s->config.show_music = s->config.show_progress = s->config.show_lyrics = s->config.show_time = false;
    }
    ASSERT_TRUE(spawn_sender(shared, std::make_shared<Guarded<MediaState>>(), std::make_shared<Guarded<LyricsState>>(),
                             std::make_shared<Guarded<SysStats>>())
                    .ok());
    // Polls for up to about 5 s, since the sender now runs on its own thread and clock. The last
    // call after the loop gives the result, so a condition met during the final sleep still
    // counts.
    const auto wait_for = [&](auto done) {
        for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(10ms);
        return done();
    };
    // The first cycle's probe finds oscdump; while stopped nothing is sent.
    ASSERT_TRUE(wait_for([&] { return shared->lock()->listening == ListenState::Listening; }));
    // Long enough for several cycles, so that the absence of messages means something.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(shared->lock()->status_text, "Stopped");
    EXPECT_TRUE(dump.messages().empty());

    {
        // Both flags change under one lock so that a single cycle sees them together. Set
        // separately, a cycle could fall in between and send the text before the typing message,
        // and the order expected below would not hold.
        auto s = shared->lock();
        s->sending = true;
        s->typing = true;
    }
    const auto sent = dump.wait_for_messages(2);
    EXPECT_EQ(sent, (std::vector<std::string>{"/chatbox/typing T #T", R"(/chatbox/input sTF "hi from the test" #T #F)"}));
    // oscdump may print the message before the sender has noted its success in the record, so this
    // is waited for and not read at once.
    EXPECT_TRUE(wait_for([&] { return shared->lock()->sent_ok == 1; }));
    EXPECT_EQ(shared->lock()->status_text.rfind("Sent \u00B7 ", 0), 0u);

    shared->lock()->sending = false;
    dump.wait_for_messages(4);
    // Waiting for four messages does not rule out a fifth; the pause gives a repeated clearing
    // time to show before the exact count is checked.
    std::this_thread::sleep_for(300ms);
    const auto all = dump.messages();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[2], R"(/chatbox/input sTF "" #T #F)");
    EXPECT_EQ(all[3], "/chatbox/typing F #F");
    EXPECT_EQ(shared->lock()->status_text, "Stopped");
}
