#pragma once
// A web service stand-in for client tests: an httplib server on 127.0.0.1 and a port the OS picks,
// listening on its own thread, stopped when the test ends. Every request is recorded before it is answered.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvane::test {

struct RecordedRequest {
    std::string method;
    std::string target;  // path and query exactly as sent
    std::string path;
    httplib::Params params;  // decoded query
    httplib::Headers headers;
    std::string body;

    std::string header(const std::string& name) const;
};

class HttpServer {
public:
    HttpServer();  // plain HTTP
    HttpServer(const std::string& cert_file, const std::string& key_file);  // HTTPS
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Register handlers on it before start().
    httplib::Server& routes() { return *server_; }
    // Binds, starts listening and waits until the server accepts; false when it could not.
    bool start();

    int port() const { return port_; }
    std::string base_url() const;  // "http://127.0.0.1:PORT" (or https)
    std::vector<RecordedRequest> requests() const;

    // Called from a handler: waits up to `max`, or less when the server is being stopped (a handler
    // standing in for a silent server).
    void hold(std::chrono::milliseconds max);

private:
    std::unique_ptr<httplib::Server> server_;
    bool https_ = false;
    int port_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable stopping_cv_;
    bool stopping_ = false;
    std::vector<RecordedRequest> requests_;
};

}  // namespace orvane::test
