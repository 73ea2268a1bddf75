// encode_osc and decode_osc beside liblo (lo_message_serialise, lo_message_deserialise) on the same
// messages: the chatbox text the sender sends every cycle that sends, and the avatar facts the
// listener receives. Ours should be at least as fast.
#include <benchmark/benchmark.h>
#include <lo/lo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/osc.h"

using namespace orvane;

namespace {

struct Sample {
    const char* address;
    std::vector<OscArg> args;
};

const std::string chatbox_text =
    "Orvane Chatbox \u00B7 Hey there!\n\u266B Song Title \u2014 Artist Name\n\u2501\u2501\u2501\u25CF\u2500\u2500\u2500"
    "\u2500\u2500\u2500 1:35/4:01\n\u266A A lyric line that is fairly long\n3:07 PM";
const std::string avatar_id = "avtr_c38a1615-5bf5-42b4-84eb-a8b6c37cbd11";

Sample sample(int which) {
    switch (which) {
        case 0: return {"/chatbox/input", {OscArg::str(chatbox_text), OscArg::boolean(true), OscArg::boolean(false)}};
        case 1: return {"/avatar/eyeheight", {OscArg::float32(1.62f)}};
        default: return {"/avatar/change", {OscArg::str(avatar_id)}};
    }
}

lo_message liblo_message(const Sample& s) {
    lo_message m = lo_message_new();
    for (const OscArg& a : s.args) {
        switch (a.kind) {
            case OscArg::Kind::Str: lo_message_add_string(m, std::string(a.text).c_str()); break;
            case OscArg::Kind::Bool: a.truth ? lo_message_add_true(m) : lo_message_add_false(m); break;
            case OscArg::Kind::Float: lo_message_add_float(m, a.number); break;
        }
    }
    return m;
}

void set_label(benchmark::State& st, int which) { st.SetLabel(sample(which).address); }

// From the address and values to the bytes of one datagram.
void BM_EncodeOurs(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        auto bytes = encode_osc(s.address, s.args);
        benchmark::DoNotOptimize(bytes.data());
    }
    set_label(st, static_cast<int>(st.range(0)));
}

void BM_EncodeLiblo(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    for (auto _ : st) {
        lo_message m = liblo_message(s);
        size_t size = 0;
        void* bytes = lo_message_serialise(m, s.address, nullptr, &size);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
        lo_message_free(m);
    }
    set_label(st, static_cast<int>(st.range(0)));
}

// Only the serialising step of a message built beforehand, into a buffer reused each time.
void BM_EncodeOursReusedBuffer(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    std::vector<std::uint8_t> bytes;
    for (auto _ : st) {
        encode_osc_into(bytes, s.address, s.args);
        benchmark::DoNotOptimize(bytes.data());
    }
    set_label(st, static_cast<int>(st.range(0)));
}

void BM_EncodeLibloSerialiseOnly(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    lo_message m = liblo_message(s);
    std::vector<char> bytes(lo_message_length(m, s.address));
    for (auto _ : st) {
        size_t size = bytes.size();
        benchmark::DoNotOptimize(lo_message_serialise(m, s.address, bytes.data(), &size));
    }
    lo_message_free(m);
    set_label(st, static_cast<int>(st.range(0)));
}

// From the received bytes to the address and the first value, as the listener needs them.
void BM_DecodeOurs(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    const auto bytes = encode_osc(s.address, s.args);
    std::vector<OscMessage> out;
    for (auto _ : st) {
        out.clear();
        decode_osc(bytes, out);
        benchmark::DoNotOptimize(out.data());
    }
    set_label(st, static_cast<int>(st.range(0)));
}

void BM_DecodeLiblo(benchmark::State& st) {
    const Sample s = sample(static_cast<int>(st.range(0)));
    auto bytes = encode_osc(s.address, s.args);
    for (auto _ : st) {
        int result = 0;
        lo_message m = lo_message_deserialise(bytes.data(), bytes.size(), &result);
        const char* path = lo_get_path(bytes.data(), static_cast<ssize_t>(bytes.size()));
        lo_arg** argv = lo_message_get_argv(m);
        benchmark::DoNotOptimize(path);
        benchmark::DoNotOptimize(argv[0]);
        lo_message_free(m);
    }
    set_label(st, static_cast<int>(st.range(0)));
}

}  // namespace

BENCHMARK(BM_EncodeOurs)->DenseRange(0, 2);
BENCHMARK(BM_EncodeLiblo)->DenseRange(0, 2);
BENCHMARK(BM_EncodeOursReusedBuffer)->DenseRange(0, 2);
BENCHMARK(BM_EncodeLibloSerialiseOnly)->DenseRange(0, 2);
BENCHMARK(BM_DecodeOurs)->DenseRange(0, 2);
BENCHMARK(BM_DecodeLiblo)->DenseRange(0, 2);
