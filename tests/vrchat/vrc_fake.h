#pragma once
// A stand-in for the VRChat API transport: answers from a script and keeps every request, and a
// spawner that runs each worker on the calling thread.
#include <deque>
#include <mutex>

#include "vrchat/vrc_session.h"

namespace orvane::test {

struct FakeApi {
    std::mutex mutex;
    std::vector<ApiRequest> requests;
    std::deque<ApiOutcome> answers;  // one per request; transport errors once they run out
    std::vector<std::string> spawned;

    ApiTransport transport() {
        return [this](const ApiRequest& r) {
            std::lock_guard lock(mutex);
            requests.push_back(r);
            if (answers.empty()) return ApiOutcome::transport_error();
            ApiOutcome out = answers.front();
            answers.pop_front();
            return out;
        };
    }
    WorkerSpawner inline_spawner() {
        return [this](const std::string& name, std::function<void()> body) {
            spawned.push_back(name);
            body();
            return ok_status();
        };
    }
    std::string header(std::size_t i, const std::string& name) {
        for (const auto& [k, v] : requests.at(i).headers)
            if (k == name) return v;
        return {};
    }
};

}  // namespace orvane::test
