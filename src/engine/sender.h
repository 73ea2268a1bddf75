#pragma once
// The chatbox sender thread "osc-sender": every 100 ms it decides whether a chatbox message is due,
// composes it from the live sources, sends it to VRChat, drives the typing indicator, clears the
// bubble when sending stops, probes whether anything listens on the target port, and words the
// outcome as the status text.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/guarded.h"
#include "base/shared.h"
#include "platform/udp_endpoints.h"
#include "platform/udp_socket.h"
#include "sources/lyrics_state.h"
#include "platform/media_snapshot.h"
#include "sources/sys_stats.h"

namespace orvane {

struct SenderRecords {
    std::shared_ptr<SharedRecord> shared;
    std::shared_ptr<Guarded<MediaState>> media;
    std::shared_ptr<Guarded<LyricsState>> lyrics;
    std::shared_ptr<Guarded<SysStats>> stats;
};

struct SenderOptions {
    std::string bind_address = "0.0.0.0:0";
    std::string udp_table = proc_udp_table;
};

inline constexpr Duration sender_cycle = std::chrono::milliseconds(100);

// Whether anything on this machine listens on `port`. Only a trimmed `ip` of exactly "localhost" or
// one beginning "127." counts as this machine; any other target gives CannotCheck without reading the
// endpoint table, as does a table that cannot be read.
ListenState probe_listening(std::string_view ip, std::uint16_t port, const std::string& udp_table = proc_udp_table);

// The trimmed `ip`, ":" and the port.
std::string send_target(std::string_view ip, std::uint16_t port);

// A looked-up address is used again for a minute, a failed lookup tried again after 5 s.
inline constexpr Duration address_lookup_fresh = std::chrono::seconds(60);
inline constexpr Duration address_lookup_retry = std::chrono::seconds(5);

// The address of `target` as a record the window can read: a number or "localhost" directly, a
// name through `look_up` (which may wait on DNS).
AddressLookup address_lookup_of(std::string_view target,
                                const std::function<Result<sockaddr_in>(std::string_view)>& look_up = resolve_ipv4);

// The socket address of a lookup, or its error.
Result<sockaddr_in> address_of(const AddressLookup& lookup);

// "Sent · " and the local time as HH:MM:SS.
std::string sent_status(WallTime when);

// The sender's own state and one cycle of its loop, driven by the thread (or by a test, cycle by cycle).
class ChatboxSender {
public:
    ChatboxSender(SenderRecords records, UdpSocket socket, const Clock& clock,
                  std::string udp_table = proc_udp_table);

    // One cycle, without the pause that comes before it.
    void cycle();

private:
    // The chatbox address, looked up again only when it changed or its lookup went stale.
    Result<sockaddr_in> target_address(const std::string& target);
    void send_chatbox(Shared& shared, const Result<sockaddr_in>& target, std::optional<MediaSnapshot> media,
                      const std::optional<CurrentLyricLine>& lyric);

    SenderRecords records_;
    UdpSocket socket_;
    const Clock& clock_;
    std::string udp_table_;
    std::optional<Instant> last_send_;
    std::optional<Instant> last_probe_;
    bool typing_sent_ = false;
    std::optional<std::size_t> lyric_at_last_send_;
    bool was_sending_ = false;
    std::optional<AddressLookup> lookup_;
    Instant lookup_at_{};
};

// Binds the socket and runs cycles every 100 ms for ever. A socket that cannot be bound sets the status
// "Socket error: " with the reason and ends.
void sender_loop(SenderRecords records, const Clock& clock, const SenderOptions& options);

// Starts the detached thread "osc-sender" running sender_loop. The clock must outlive the thread.
Status spawn_sender(std::shared_ptr<SharedRecord> shared, std::shared_ptr<Guarded<MediaState>> media,
                    std::shared_ptr<Guarded<LyricsState>> lyrics, std::shared_ptr<Guarded<SysStats>> stats,
                    const Clock& clock = real_clock(), SenderOptions options = {});

}  // namespace orvane
