#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/RefusedPort.h"

namespace TestSupport {

// A small HTTP server on 127.0.0.1 (HTTPS when given an SSL server) with the replies the client tests
// need, and a log of what arrived.
class LocalServer {
public:
    struct Received {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
    };

    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : _server(std::move(server)) {
        auto& s = *_server;
        // Enough threads that every concurrent test request has its own.
        s.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // One request per connection: an idle kept-alive connection would hold stop() for its read time-out.
        s.set_keep_alive_max_count(1);
        // Logged before the reply goes out, so a client that has its answer finds the request in the log.
        s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(_mutex);
            _log.push_back({req.method, req.path, req.headers, req.body});
        });
        const auto anyMethod = [&s](const std::string& pattern, const httplib::Server::Handler& handler) {
            s.Get(pattern, handler);
            s.Post(pattern, handler);
            s.Put(pattern, handler);
            s.Delete(pattern, handler);
        };
        // The status named in the path, with a body unless it is 204.
        anyMethod(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        // A GET answers with its "n" parameter; a body comes back with its own type.
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, req.get_header_value("Content-Type"));
        };
        s.Post("/echo", echo);
        s.Put("/echo", echo);
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/json"); });
        s.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(
                "caf\xE9 \xA3"
                "5",
                "text/plain; charset=ISO-8859-1");
        });
        s.Get("/unknown-charset",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("x", "text/plain; charset=x-no-such-set"); });
        s.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x00\x01\xFF\xFE", 4), "application/octet-stream");
        });
        s.Get("/openInterface/getGameCategory",
              [](const httplib::Request&, httplib::Response& res) { res.set_content("[\"categories\"]", "application/json"); });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200"); });
        // Promises 100 bytes, sends 10, then drops the connection.
        anyMethod("/truncated", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("0123456789", 10);
                return true;
            });
        });
        // Answers when the server stops, or after 10 s.
        anyMethod("/slow", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            _stopped.wait_for(lock, std::chrono::seconds(10), [this] { return _stopping; });
            res.set_content("late", "text/plain");
        });
        _port = s.bind_to_any_port("127.0.0.1");
        if (_port <= 0) throw std::runtime_error("the local test server cannot listen on 127.0.0.1");
        _thread = std::thread([this] {
            _server->listen_after_bind();
            _listenEnded = true;
        });
        // stop() does nothing to a server that is not running yet, and the join would then wait for ever.
        while (!s.is_running() && !_listenEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~LocalServer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _stopped.notify_all();
        _server->stop();
        _thread.join();
    }

    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int Port() const { return _port; }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    httplib::Server& Server() { return *_server; }

    std::vector<Received> Log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

    // An address where nothing listens.
    static std::string RefusedUrl() { return "http://127.0.0.1:" + std::to_string(RefusedPort()) + "/"; }

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    std::thread _thread;
    std::atomic<bool> _listenEnded{false};
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::vector<Received> _log;
};

}  // namespace TestSupport
