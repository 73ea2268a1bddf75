/*
 * Runs the background loop that composes the chatbox text and sends it over UDP. spawn_sender
 * starts the thread, sender_loop binds the socket, and cycle then runs after each sleep. A cycle
 * copies the address settings, does the slow port probe and address lookup with no lock held, and
 * then locks the shared record to publish the findings, decide, send and write the status. The
 * sender's own members carry the last probe, lookup, send time and typing state from one cycle to
 * the next.
 */
#include "engine/sender.h"

#include <arpa/inet.h>

#include <ctime>

#include "engine/composer.h"
#include "engine/osc.h"
#include "engine/send_decision.h"
#include "base/text.h"
#include "platform/thread.h"

namespace orvane {

namespace {


void send_typing(const UdpSocket& socket, const Result<sockaddr_in>& target, bool typing) {
    if (!target) return;  // the indicator's errors are ignored
    const OscArg arg[] = {OscArg::boolean(typing)};
    (void)socket.send_to(*target, encode_osc("/chatbox/typing", arg));
}

}  // namespace

ListenState probe_listening(std::string_view ip, std::uint16_t port, const std::string& udp_table) {
    const std::string_view host = trim_view(ip);
    // The endpoint table describes this machine only, so a port on another host cannot be checked.
    if (host != "localhost" && !host.starts_with("127.")) return ListenState::CannotCheck;
    const auto in_use = udp_port_in_use(port, udp_table);
    if (!in_use) return ListenState::CannotCheck;
    return *in_use ? ListenState::Listening : ListenState::NotListening;
}

std::string send_target(std::string_view ip, std::uint16_t port) {
    std::string target(trim_view(ip));
    target += ':';
    target += std::to_string(port);
    return target;
}

// Tries to resolve the target without DNS and calls look_up only when that gives no answer.
// Failures are recorded as error text, so they can be cached and shown like a successful result.
AddressLookup address_lookup_of(std::string_view target,
                                const std::function<Result<sockaddr_in>(std::string_view)>& look_up) {
    AddressLookup out;
    out.target = std::string(target);
    auto direct = resolve_ipv4_without_dns(target);
    const Result<sockaddr_in> found = direct ? std::move(*direct) : look_up(target);
    if (found) {
        // The address stays in network byte order while the port is stored in host order;
        // address_of must mirror this and convert only the port.
        out.ipv4 = found->sin_addr.s_addr;
        out.port = ntohs(found->sin_port);
    } else {
        out.error = found.error();
    }
    return out;
}

Result<sockaddr_in> address_of(const AddressLookup& lookup) {
    // An empty error is the sole mark of success here.
    if (!lookup.error.empty()) return make_error(lookup.error);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = lookup.ipv4;
    addr.sin_port = htons(lookup.port);
    return addr;
}

std::string sent_status(WallTime when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&t, &local);
    char clock_text[16];
    std::strftime(clock_text, sizeof clock_text, "%H:%M:%S", &local);
    return std::string("Sent \u00B7 ") + clock_text;
}

ChatboxSender::ChatboxSender(SenderRecords records, UdpSocket socket, const Clock& clock, std::string udp_table)
    : records_(std::move(records)), socket_(std::move(socket)), clock_(clock), udp_table_(std::move(udp_table)) {}

void ChatboxSender::cycle() {
    std::string ip;
    std::uint16_t port;
    {
        auto shared = records_.shared->lock();
        ip = shared->config.ip;
        port = shared->config.port;
    }

    // The probe reads the endpoint table with no lock held.
    std::optional<ListenState> probed;
    Instant probe_at{};
    // The table is read again only once two whole seconds have passed, and cycles in between keep
    // the earlier result.
    if (!last_probe_ || whole_seconds_between(*last_probe_, clock_.now()) >= 2) {
        probe_at = clock_.now();
        probed = probe_listening(ip, port, udp_table_);
    }

    // So is the address: a host name may take DNS a while.
    const Result<sockaddr_in> target = target_address(send_target(ip, port));

    // Settings may have changed since the copy above: config shows the new ones, while target
    // still holds the old address until the next cycle.
    auto shared = records_.shared->lock();  // held to the end of the cycle
    if (probed) {
        shared->listening = *probed;
        last_probe_ = probe_at;
    }
    // target_address has just refreshed lookup_, so it must run before this copy.
    if (shared->address_lookup != lookup_) shared->address_lookup = lookup_;
    const Config& config = shared->config;

    if (shared->sending) {
        const bool typing = shared->typing && config.typing_indicator;
        // The indicator goes out only when it changes. Switching the setting off while typing also
        // counts as a change and sends one false.
        if (typing != typing_sent_) {
            send_typing(socket_, target, typing);
            typing_sent_ = typing;
        }
        // The media lock, and the lyrics lock below, are taken while the shared record is locked.
        // Code that needs several of them must lock the shared record first, or two threads could
        // wait on each other.
        std::optional<MediaSnapshot> media = records_.media->lock()->snapshot;
        std::optional<CurrentLyricLine> lyric;
        if (config.show_lyrics) lyric = current_lyric_line(*records_.lyrics->lock(), media, config.lyrics_offset_ms, clock_);

        const std::optional<std::size_t> lyric_index =
            lyric ? std::optional<std::size_t>(lyric->index) : std::nullopt;
        SendDecisionInputs decision;
        if (last_send_) decision.since_last_send = seconds_between<float>(*last_send_, clock_.now());
        decision.interval_secs = config.interval_secs;
        decision.send_now = shared->send_now;
        decision.lyric_changed = lyric_line_changed(lyric_at_last_send_, lyric_index);
        if (send_due(decision)) {
            send_chatbox(*shared, target, std::move(media), lyric);
            // Updated only after a send, so a line change that comes too early stays pending until
            // send_due accepts it.
            lyric_at_last_send_ = lyric_index;
        }
    } else {
        if (was_sending_) {
            // Clear the bubble (shown at once, no sound) and the typing indicator, once.
            if (target) (void)send_chatbox_input(socket_, *target, "", false);
            send_typing(socket_, target, false);
            typing_sent_ = false;
        }
        shared->status_text = "Stopped";
    }
    // Must come last, because the stop branch above relies on the previous cycle's value to clear
    // the bubble just once.
    was_sending_ = shared->sending;
}

Result<sockaddr_in> ChatboxSender::target_address(const std::string& target) {
    const Instant now = clock_.now();
    // A changed target is looked up at once. Otherwise the result is kept for a set time, with a
    // separate one for failures, so that a bad host name is not looked up in every cycle.
    const bool stale = !lookup_ || lookup_->target != target ||
                       now - lookup_at_ >= (lookup_->error.empty() ? address_lookup_fresh : address_lookup_retry);
    if (stale) {
        lookup_ = address_lookup_of(target);
        lookup_at_ = now;
    }
    return address_of(*lookup_);
}

// Composes and sends one message and records the outcome. The caller must hold the shared record's
// lock, since shared is read and changed throughout.
void ChatboxSender::send_chatbox(Shared& shared, const Result<sockaddr_in>& target, std::optional<MediaSnapshot> media,
                                 const std::optional<CurrentLyricLine>& lyric) {
    const Config& config = shared.config;
    // Raised before composing, so the message rotation sees the new count; failed sends count too.
    shared.compose_state.sends += 1;
    const ComposeInputs inputs =
        make_compose_inputs(shared, std::move(media), lyric, records_.stats->snapshot(), clock_.now());
    const std::string text = compose_chatbox(config, shared.compose_state, inputs, clock_);
    const Status sent =
        target ? send_chatbox_input(socket_, *target, text, config.notify_sound) : Status(make_error(target.error()));

    // A UDP send can succeed with nobody receiving it, so the probe result is consulted before the
    // send is reported and counted as good.
    if (!sent) {
        shared.status_text = "Send failed: " + sent.error();
    } else if (shared.listening == ListenState::NotListening) {
        shared.status_text = "VRChat isn't listening on port " + std::to_string(config.port);
    } else {
        shared.status_text = sent_status(clock_.wall_now());
        shared.sent_ok += 1;
        shared.last_sent_ok = clock_.now();
    }
    // Cleared after a failure too, so the next attempt waits for the normal interval or a new
    // lyric line.
    shared.send_now = false;
    last_send_ = clock_.now();  // taken after the send, whether it succeeded or not
}

void sender_loop(SenderRecords records, const Clock& clock, const SenderOptions& options) {
    auto socket = UdpSocket::bind(options.bind_address);
    // Without a socket the thread ends here, leaving the reason in the status text.
    if (!socket) {
        records.shared->lock()->status_text = "Socket error: " + socket.error();
        return;
    }
    ChatboxSender sender(std::move(records), std::move(*socket), clock, options.udp_table);
    // The loop has no exit condition, so the sender stays alive as long as its thread.
    for (;;) {
        clock.sleep_for(sender_cycle);
        sender.cycle();
    }
}

Status spawn_sender(std::shared_ptr<SharedRecord> shared, std::shared_ptr<Guarded<MediaState>> media,
                    std::shared_ptr<Guarded<LyricsState>> lyrics, std::shared_ptr<Guarded<SysStats>> stats,
                    const Clock& clock, SenderOptions options) {
    SenderRecords records{std::move(shared), std::move(media), std::move(lyrics), std::move(stats)};
    // The clock is captured by reference and must outlive the thread. The records are shared
    // pointers held by the closure, so the thread keeps them alive itself.
    return spawn_named_thread("osc-sender", [records = std::move(records), &clock, options = std::move(options)] {
        sender_loop(records, clock, options);
    });
}

}  // namespace orvane
