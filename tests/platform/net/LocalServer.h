/*
 * Wraps an httplib server with fixed routes that each produce one situation for a client: a chosen
 * status, a charset, an echo, a redirect, a delay or a broken body. The constructor installs the
 * routes, binds a free port and then listens on a thread of its own. Handlers run on pool threads
 * and share the log and the stop flag with the test's thread under one mutex. The destructor sets
 * the flag first, which releases the handlers that are still waiting.
 */
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A small HTTP(S) server on 127.0.0.1 with the replies the client tests need, and a log of what arrived.
class LocalServer {
public:
    // The path is without its query string: a request for /echo?n=1 is logged as /echo.
    struct Received {
        std::string method;
        std::string path;
        httplib::Headers headers;
        std::string body;
    };

    // Takes ownership of the server, which may also be an httplib::SSLServer. Handlers capture
    // this, so the object must stay where it was built. All of them are registered before the
    // thread starts, since httplib reads its routes without a lock.
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>()) : _server(std::move(server)) {
        auto& s = *_server;
        // Enough threads that every concurrent test request has its own.
        s.new_task_queue = [] { return new httplib::ThreadPool(64); };
        // Connections end with each reply, so that stopping the server never waits on an idle keep-alive.
        s.set_keep_alive_max_count(1);
        // Logged before the reply goes out, so a client that has its answer finds the request in the log.
        s.set_post_routing_handler([this](const httplib::Request& req, httplib::Response&) {
            // Requests finish on several pool threads at once, so the append needs the lock.
            std::lock_guard lock(_mutex);
            _log.push_back({req.method, req.path, req.headers, req.body});
        });
        s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            // A 204 reply must not have a body.
            if (res.status != 204) res.set_content("status " + std::string(req.matches[1]), "text/plain");
        });
        s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.set_content("", "application/json"); });
        s.Get("/latin1", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("caf\xE9 \xA3" "5", "text/plain; charset=ISO-8859-1");
        });
        s.Get("/unknown-charset", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("x", "text/plain; charset=x-no-such-set");
        });
        s.Get("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.get_param_value("n"), "text/plain"); });
        s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) { res.set_content(req.body, "text/plain"); });
        s.Get("/openInterface/getGameCategory", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("[\"categories\"]", "application/json");
        });
        s.Get("/redirect", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/status/200"); });
        s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // The wait gives up the mutex, so other requests can still be logged meanwhile. The
            // lock is gone again when the handler returns, which it must be, because the logging
            // handler then takes the same mutex.
            std::unique_lock lock(_mutex);
            _stopped.wait_for(lock, std::chrono::seconds(10), [this] { return _stopping; });
            res.set_content("late", "text/plain");
        });
        s.Get("/truncated", [](const httplib::Request&, httplib::Response& res) {
            // Promises 100 bytes, sends 10, then drops the connection.
            res.set_content_provider(100, "text/plain", [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                // The first call, at offset 0, writes 10 bytes; the next comes with offset 10 and
                // returns false, which makes httplib give up the reply 90 bytes short.
                if (offset > 0) return false;
                sink.write("0123456789", 10);
                return true;
            });
        });
        // Bound here and not on the thread, so that Port() and Url() are valid once the
        // constructor returns.
        _port = s.bind_to_any_port("127.0.0.1");
        _thread = std::thread([this] { _server->listen_after_bind(); });
    }

    ~LocalServer() {
        {
            // Set under the mutex, so that a /slow handler cannot test the flag, miss the
            // notification and then sleep on for its full 10 seconds.
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _stopped.notify_all();
        _server->stop();
        _thread.join();
    }

    int Port() const { return _port; }
    // The scheme is always http; with an SSLServer, build the address from Port() instead.
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(_port) + path; }
    httplib::Server& Server() { return *_server; }

    // Returns a copy, so the caller can walk through it while handlers go on appending.
    std::vector<Received> Log() const {
        std::lock_guard lock(_mutex);
        return _log;
    }

private:
    std::unique_ptr<httplib::Server> _server;
    int _port = 0;
    std::thread _thread;
    // Guards _stopping and _log; mutable so that the const Log() can lock it.
    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::vector<Received> _log;
};
