#include "support/http_server.h"

namespace orvane::test {

std::string RecordedRequest::header(const std::string& name) const {
    // httplib keeps header names case-insensitively.
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

HttpServer::HttpServer() : server_(std::make_unique<httplib::Server>()) {}

HttpServer::HttpServer(const std::string& cert_file, const std::string& key_file)
    : server_(std::make_unique<httplib::SSLServer>(cert_file.c_str(), key_file.c_str())), https_(true) {}

HttpServer::~HttpServer() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stopping_cv_.notify_all();
    if (thread_.joinable()) {
        server_->stop();
        thread_.join();
    }
}

bool HttpServer::start() {
    if (!server_->is_valid()) return false;
    // Runs once the body has been read and before the answer goes out, so a client that has its answer
    // finds its request recorded.
    server_->set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
        RecordedRequest r{req.method, req.target, req.path, req.params, req.headers, req.body};
        std::lock_guard lock(mutex_);
        requests_.push_back(std::move(r));
    });
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) return false;
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // stop() before the accept loop runs would be lost; wait until it does.
    for (int i = 0; i < 1000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return server_->is_running();
}

std::string HttpServer::base_url() const {
    return std::string(https_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<RecordedRequest> HttpServer::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

void HttpServer::hold(std::chrono::milliseconds max) {
    std::unique_lock lock(mutex_);
    stopping_cv_.wait_for(lock, max, [this] { return stopping_; });
}

}  // namespace orvane::test
