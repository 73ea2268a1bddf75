#include "platform/thread.h"

#include <pthread.h>

#include <cstring>
#include <memory>

namespace orvane {

namespace {
struct Start {
    std::string name;
    std::function<void()> body;
};

void* run(void* arg) {
    std::unique_ptr<Start> start(static_cast<Start*>(arg));
    pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
    try {
        start->body();
    } catch (...) {
        // A worker ends quietly; its record keeps the last state it published.
    }
    return nullptr;
}
}  // namespace

Status spawn_named_thread(const std::string& name, std::function<void()> body) {
    auto start = std::make_unique<Start>(Start{name, std::move(body)});
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, run, start.get());
    pthread_attr_destroy(&attr);
    if (rc != 0) return make_error(std::strerror(rc));
    start.release();  // owned by the thread now
    return ok_status();
}

}  // namespace orvane
