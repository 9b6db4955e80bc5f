#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RefusedPort.h"

// A plain HTTP server on 127.0.0.1 with the replies the HTTP stack and sender tests need, and a log of
// what arrived.
class TestServer {
public:
    struct Received {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
    };

    TestServer() {
        _server.new_task_queue = [] { return new httplib::ThreadPool(16); };
        // One request per connection: an idle kept-alive connection would hold stop() for its read time-out.
        _server.set_keep_alive_max_count(1);
        // Logged before the reply goes out, so a client that has its answer finds the request in the log.
        _server.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            std::lock_guard lock(_mutex);
            _log.push_back({req.method, req.path, req.headers, req.body});
        });
        // Any method: the status named in the path, with a body unless it is 204.
        const auto status = [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
        };
        _server.Get(R"(/status/(\d+))", status);
        _server.Post(R"(/status/(\d+))", status);
        _server.Put(R"(/status/(\d+))", status);
        _server.Delete(R"(/status/(\d+))", status);
        const auto echo = [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.body, req.get_header_value("Content-Type"));
        };
        _server.Post("/echo", echo);
        _server.Put("/echo", echo);
        _server.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("caf\xE9", "text/plain; charset=ISO-8859-1");
        });
        _server.Get("/unknown-charset", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("x", "text/plain; charset=x-no-such-set");
        });
        _server.Get("/bytes", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string("\x00\x01\xFF\xFE", 4), "application/octet-stream");
        });
        // Promises 100 bytes, sends 10, then drops the connection.
        const auto truncated = [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                if (offset > 0) return false;
                sink.write("0123456789", 10);
                return true;
            });
        };
        const auto slow = [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(_mutex);
            _stopped.wait_for(lock, std::chrono::seconds(10), [this] { return _stopping; });
            res.set_content("late", "text/plain");
        };
        for (const auto& [path, handler] : {std::pair<const char*, httplib::Server::Handler>{"/truncated", truncated}, {"/slow", slow}}) {
            _server.Get(path, handler);
            _server.Post(path, handler);
            _server.Put(path, handler);
            _server.Delete(path, handler);
        }
        _port = _server.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server.listen_after_bind(); });
        // stop() does nothing to a server that is not running yet, and the join would wait for ever.
        while (!_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    ~TestServer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _stopped.notify_all();
        _server.stop();
        _thread.join();
    }

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    httplib::Server& Server() { return _server; }

    std::vector<Received> Log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

    // An address where nothing listens.
    static std::string RefusedUrl() { return "http://127.0.0.1:" + std::to_string(TestSupport::RefusedPort()) + "/"; }

private:
    httplib::Server _server;
    int _port = 0;
    std::thread _thread;
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::vector<Received> _log;
};
