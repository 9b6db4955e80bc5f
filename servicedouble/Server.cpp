/*
 * Runs an HTTPS and an HTTP listener that send their requests down one path: record the request,
 * pick a reply, apply the fault set for its path, send. Configure routes the methods to Handle,
 * which takes a scripted reply if there is one and otherwise asks Generate to answer from the
 * catalogue. The log, faults, scripted replies, batch size and stop flag are shared between the
 * serving threads and the controlling ones, and _mutex guards them. Start and Stop change the
 * listeners and threads without that lock, so they belong on one controlling thread.
 */
#include "servicedouble/Server.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <httplib.h>
#include <openssl/ssl.h>

#include "servicedouble/CoverPicture.h"
#include "servicedouble/LiveStream.h"
#include "servicedouble/RoomPage.h"

namespace ServiceDouble {
namespace {

// The playlist with its first address line pointing at a local file.
std::string WithFileAddress(const std::string& playlist) {
    std::string out;
    bool replaced = false;
    std::size_t at = 0;
    while (at < playlist.size()) {
        std::size_t end = playlist.find('\n', at);
        if (end == std::string::npos) end = playlist.size();
        const std::string line = playlist.substr(at, end - at);
        // Lines beginning with # are tags or comments, and a lone carriage return is what an empty
        // line leaves under CRLF endings; none of these holds an address.
        const bool address = !line.empty() && line[0] != '#' && line != "\r";
        out += address && !replaced ? std::string("file:///etc/passwd") : line;
        replaced = replaced || address;
        // The newline is put back only where one was found, so a playlist without a final newline
        // stays that way. At the last line of such a playlist, at becomes size + 1 and ends the
        // loop.
        if (end < playlist.size()) out += '\n';
        at = end + 1;
    }
    return out;
}

constexpr std::string_view CaFileName = "quillora-test-ca.pem";
constexpr std::string_view JsonType = "application/json; charset=utf-8";
constexpr std::string_view HtmlType = "text/html; charset=utf-8";
// Enough workers for many parallel clients plus requests held by a delay.
constexpr std::size_t WorkerCount = 64;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// httplib puts the peer's address among the headers; it was not sent by the client.
bool IsPseudoHeader(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

std::string MakeTemporaryDirectory() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillora-double-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so pattern must be a modifiable buffer and
    // holds the real path afterwards.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a directory for the CA file");
    return pattern;
}

ScriptedReply NotFound() { return {404, std::string(HtmlType), "<html><body><h1>404 Not Found</h1></body></html>"}; }

// Fixed per distinct request, so that a repeated request gets the same batch.
std::size_t DefaultBatchSize(std::string_view path, std::string_view body) {
    // The starting value is fixed, so the result is the same in every run. Overflow simply wraps,
    // as the type is unsigned, and reading the bytes as unsigned char keeps those above 127 from
    // being sign-extended.
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::string_view part : {path, body}) {
        for (unsigned char c : part) hash = (hash ^ c) * 1099511628211ULL;
    }
    // The remainder is 0 to 10, which gives 20 to 30 rooms; a remainder of 7 gives 27.
    return 20 + static_cast<std::size_t>(hash % 11);
}

}  // namespace

// The value is a copy, so it outlives the record. A header that is present but empty gives an
// empty string, not nullopt.
std::optional<std::string> RecordedRequest::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsIgnoreCase(key, name)) return value;
    }
    return std::nullopt;
}

Server::Server(Options options) : _options(std::move(options)), _catalogue(_options.seed), _certificates(std::string(HostName)) {
    // Only a directory made here is marked as owned. One named by the caller must already exist,
    // since nothing creates it and opening the file would fail.
    if (_options.caDirectory.empty()) {
        _caDirectory = MakeTemporaryDirectory();
        _ownsCaDirectory = true;
    } else {
        _caDirectory = _options.caDirectory;
    }
    _caFilePath = _caDirectory + "/" + std::string(CaFileName);
    std::ofstream file(_caFilePath, std::ios::binary | std::ios::trunc);
    file << _certificates.AuthorityPem();
    // Closing flushes the buffer, so the check that follows also catches a write that fails late,
    // as on a full disk.
    file.close();
    if (!file) throw std::runtime_error("cannot write the CA file " + _caFilePath);
}

// Stop comes first, while the members the serving threads use still exist. The file goes before
// the directory because remove does not delete a directory with something in it, and errors are
// dropped so that nothing is thrown from a destructor.
Server::~Server() {
    Stop();
    std::error_code ignored;
    std::filesystem::remove(_caFilePath, ignored);
    if (_ownsCaDirectory) std::filesystem::remove(_caDirectory, ignored);
}

void Server::Configure(httplib::Server& server, std::string scheme) {
    // httplib owns the pool this factory returns and deletes it.
    server.new_task_queue = [] { return new httplib::ThreadPool(WorkerCount); };
    // Short, so that Stop does not wait long for a client's idle kept-alive connection.
    server.set_keep_alive_timeout(1);
    // Set on the listening socket, which every accepted connection inherits on Linux. Without it a reply
    // written in pieces waits for the peer's delayed acknowledgement, some 40 ms a reply.
    server.set_tcp_nodelay(true);
    const auto handler = [this, scheme](const httplib::Request& request, httplib::Response& response) {
        Handle(scheme, request, request.body, response);
    };
    // Bodies are read here rather than by httplib, which refuses a form body over 8 KB; the client's
    // exclusion list grows past that after a few hundred rooms.
    const auto reading = [this, scheme](const httplib::Request& request, httplib::Response& response,
                                        const httplib::ContentReader& reader) {
        std::string body;
        // Runs for each piece of the body as it arrives; returning true asks for the next. A body
        // that cannot be read to its end gets a 400 and never reaches the log.
        const bool whole = reader([&body](const char* data, std::size_t length) {
            body.append(data, length);
            return true;
        });
        if (!whole) {
            response.status = 400;
            return;
        }
        Handle(scheme, request, body, response);
    };
    // The pattern matches every path, which leaves the routing to Generate. httplib also passes
    // HEAD requests to Get handlers, hence the HEAD case there.
    server.Get(".*", handler);
    server.Post(".*", reading);
    server.Put(".*", reading);
    server.Patch(".*", reading);
    server.Delete(".*", handler);
    server.Options(".*", handler);
}

void Server::Start() {
    // A non-empty _https is the mark of a running server, so a second Start does nothing.
    if (_https) return;
    {
        std::lock_guard lock(_mutex);
        // Cleared so that a stopped server can start again; left set, it would end each delay at
        // once and cut off the provided bodies.
        _stopping = false;
    }
    X509* certificate = _certificates.ServerCertificate();
    EVP_PKEY* key = _certificates.ServerKey();
    // OpenSSL takes its own references to the certificate and key, so _certificates keeps its
    // ownership. The last check confirms that the two belong together.
    auto https = std::make_unique<httplib::SSLServer>([certificate, key](SSL_CTX& context) {
        return SSL_CTX_use_certificate(&context, certificate) == 1 && SSL_CTX_use_PrivateKey(&context, key) == 1 &&
               SSL_CTX_check_private_key(&context) == 1;
    });
    if (!https->is_valid()) throw std::runtime_error("cannot set up TLS");
    auto http = std::make_unique<httplib::Server>();
    Configure(*https, "https");
    Configure(*http, "http");

    const auto bind = [](httplib::Server& server, int port) {
        const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
        if (bound <= 0) throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port));
        return bound;
    };
    // Both ports are bound before the listeners are stored, so an exception from either leaves
    // _https empty and the server counts as not started.
    const int httpsPort = bind(*https, _options.httpsPort);
    const int httpPort = bind(*http, _options.httpPort);

    _https = std::move(https);
    _http = std::move(http);
    _httpsPort = httpsPort;
    _httpPort = httpPort;
    // The threads hold plain pointers, which stay valid because Stop joins the threads before it
    // resets the listeners.
    _httpsThread = std::thread([server = _https.get()] { server->listen_after_bind(); });
    _httpThread = std::thread([server = _http.get()] { server->listen_after_bind(); });
    // stop() only takes effect on a running server, so Stop must not overtake the listening threads.
    while (!_https->is_running() || !_http->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void Server::Stop() {
    // Makes a repeated call harmless, such as the destructor's after an explicit Stop.
    if (!_https) return;
    {
        std::lock_guard lock(_mutex);
        // Set under the lock so that a thread in WaitFor cannot test the flag, miss the change and
        // then sleep through the notification.
        _stopping = true;
    }
    _stopped.notify_all();
    _https->stop();
    _http->stop();
    _httpsThread.join();
    _httpThread.join();
    // An empty _https allows a new Start. The log and the controls survive the stop.
    _https.reset();
    _http.reset();
}

std::string Server::HttpsConnectTo() const { return std::string(HostName) + ":443:127.0.0.1:" + std::to_string(_httpsPort); }

std::string Server::HttpConnectTo() const { return std::string(HostName) + ":80:127.0.0.1:" + std::to_string(_httpPort); }

std::string Server::BaseAddress() { return "https://" + std::string(HostName) + "/"; }

std::string Server::RoomPageAddress(std::string_view veylId) {
    return "http://" + std::string(HostName) + "/" + std::string(veylId);
}

void Server::SetFault(std::string path, Fault fault) {
    std::lock_guard lock(_mutex);
    // A new fault replaces the path's former one whole; their fields are not merged.
    _faults.insert_or_assign(std::move(path), fault);
}

void Server::ClearFault(std::string_view path) {
    std::lock_guard lock(_mutex);
    // find accepts a string_view through the map's transparent comparison, and erasing by iterator
    // avoids building a string key. A path without a fault is left alone.
    if (auto found = _faults.find(path); found != _faults.end()) _faults.erase(found);
}

void Server::SetReply(std::string path, ScriptedReply reply) {
    std::lock_guard lock(_mutex);
    _replies.insert_or_assign(std::move(path), std::move(reply));
}

void Server::QueueReplies(std::string path, std::vector<ScriptedReply> replies) {
    std::lock_guard lock(_mutex);
    auto& queue = _queued[std::move(path)];
    // New replies line up behind those still waiting for the path.
    for (auto& reply : replies) queue.push_back(std::move(reply));
}

void Server::ClearReplies(std::string_view path) {
    std::lock_guard lock(_mutex);
    // Both the standing reply and the waiting ones go; a fault on the path stays.
    if (auto found = _replies.find(path); found != _replies.end()) _replies.erase(found);
    if (auto found = _queued.find(path); found != _queued.end()) _queued.erase(found);
}

void Server::SetBatchSize(std::optional<std::size_t> size) {
    std::lock_guard lock(_mutex);
    _batchSize = size;
}

void Server::ResetControls() {
    std::lock_guard lock(_mutex);
    _faults.clear();
    _replies.clear();
    _queued.clear();
    _batchSize.reset();
}

std::vector<RecordedRequest> Server::Requests() const {
    std::lock_guard lock(_mutex);
    // A copy, because serving threads may extend the log as soon as the lock is released.
    return _requests;
}

void Server::ClearRequests() {
    std::lock_guard lock(_mutex);
    _requests.clear();
}

void Server::RequestRecorded(std::function<void()> observer) {
    std::lock_guard lock(_mutex);
    // An empty function removes the observer. A request that has already copied the former one may
    // still call it after this returns.
    _recorded = std::move(observer);
}

void Server::WaitFor(std::chrono::milliseconds delay) {
    std::unique_lock lock(_mutex);
    // The wait releases the lock, so other requests go on meanwhile. It ends early once Stop sets
    // the flag, and at once if the flag is already set.
    _stopped.wait_for(lock, delay, [this] { return _stopping; });
}

bool Server::Stopping() const {
    std::lock_guard lock(_mutex);
    return _stopping;
}

void Server::Handle(std::string_view scheme, const httplib::Request& request, const std::string& body,
                    httplib::Response& response) {
    RecordedRequest record{
        std::string(scheme), request.method, request.path, request.target.empty() ? request.path : request.target, {}, body};
    for (const auto& [name, value] : request.headers) {
        if (!IsPseudoHeader(name)) record.headers.emplace_back(name, value);
    }

    // Everything needed from the shared state is copied out in one locked block, so a request sees
    // one consistent set of controls and no slow step runs under the lock.
    Fault fault;
    std::optional<ScriptedReply> scripted;
    std::optional<std::size_t> batchSize;
    std::function<void()> recorded;
    {
        std::lock_guard lock(_mutex);
        _requests.push_back(std::move(record));
        recorded = _recorded;
        // Faults are keyed by path alone, so one applies to both schemes and to every method.
        if (auto found = _faults.find(request.path); found != _faults.end()) fault = found->second;
        // A queued reply is used up by the request that takes it, while a standing one is copied
        // and stays. With two queued, the third request gets the standing reply, or the generated
        // one if there is none.
        if (auto queued = _queued.find(request.path); queued != _queued.end() && !queued->second.empty()) {
            scripted = std::move(queued->second.front());
            queued->second.pop_front();
        } else if (auto standing = _replies.find(request.path); standing != _replies.end()) {
            scripted = standing->second;
        }
        batchSize = _batchSize;
    }
    // Called without the lock, since an observer that calls Requests would otherwise block on a
    // mutex its own thread holds.
    if (recorded) recorded();

    if (fault.delay.count() > 0) WaitFor(fault.delay);

    ScriptedReply reply = scripted ? std::move(*scripted) : Generate(scheme, request, body, batchSize);
    // A location outranks a bare status: with 301 it gives a 301 redirect, and with no status a
    // 302. Scripted and generated replies are overridden alike.
    if (!fault.location.empty()) {
        reply = {fault.status.value_or(302), "text/plain; charset=utf-8", "moved"};
        response.set_header("Location", fault.location);
    } else if (fault.status) {
        reply = {*fault.status, "text/plain; charset=utf-8", "error " + std::to_string(*fault.status)};
    }
    // Faults that alter the content are applied here; those with empty cases concern how the bytes
    // are sent and are dealt with further down.
    switch (fault.body) {
    case BodyFault::None:
    case BodyFault::Truncated:
    case BodyFault::Broken:
    case BodyFault::Huge:
    case BodyFault::Endless: break;
    case BodyFault::MalformedJson: reply.body.resize(reply.body.size() / 2); break;
    case BodyFault::JsonNull:
        reply.contentType = std::string(JsonType);
        reply.body = "null";
        break;
    // Replaces the whole reply, including a status set by the same fault.
    case BodyFault::PictureBomb: reply = {200, "image/png", PictureBombPng()}; break;
    case BodyFault::FileAddress: reply.body = WithFileAddress(reply.body); break;
    }

    response.status = reply.status;
    if (fault.body == BodyFault::Huge || fault.body == BodyFault::Endless || fault.drip.count() > 0) {
        // The reply's own bytes first, then filler for as long as the body is meant to go on.
        auto content = std::make_shared<std::string>(std::move(reply.body));
        // A body that only drips keeps its true length. For an endless one the length is not used.
        const std::uint64_t length = fault.body == BodyFault::Huge ? HugeBodyLength : content->size();
        const bool endless = fault.body == BodyFault::Endless;
        const auto drip = fault.drip;
        const auto provide = [this, content, length, endless, drip](std::uint64_t offset, httplib::DataSink& sink) {
            // Checked on every call, so Stop cuts a long body short instead of waiting for it to
            // finish.
            if (Stopping() || (!endless && offset >= length)) return false;
            static const std::string filler(64 * 1024, ' ');
            // offset counts the body bytes already sent. With 100 bytes of content, offset 0
            // offers those 100, and offset 100 in a longer body offers a block of 65536 spaces.
            const char* from = offset < content->size() ? content->data() + offset : filler.data();
            std::uint64_t available = offset < content->size() ? content->size() - offset : filler.size();
            // Trims the last piece so that the total never passes the promised length.
            if (!endless) available = std::min(available, length - offset);
            // One byte for each wait: a 10-byte body with a 200 ms drip takes about two seconds.
            if (drip.count() > 0) {
                WaitFor(drip);
                available = 1;
            }
            return sink.write(from, static_cast<std::size_t>(available));
        };
        if (endless) {
            response.set_chunked_content_provider(
                reply.contentType, [provide](std::size_t offset, httplib::DataSink& sink) { return provide(offset, sink); });
        } else {
            response.set_content_provider(
                static_cast<std::size_t>(length), reply.contentType,
                [provide](std::size_t offset, std::size_t, httplib::DataSink& sink) { return provide(offset, sink); });
        }
        return;
    }
    if (fault.body == BodyFault::Truncated || fault.body == BodyFault::Broken) {
        // The providers own a copy: they run after this handler has returned.
        auto content = std::make_shared<std::string>(std::move(reply.body));
        const std::size_t sent = content->size() / 2;
        if (fault.body == BodyFault::Truncated) {
            // Promising at least 16 bytes keeps even a tiny body short of its promise: 1 byte of
            // content sends 0 of 16, and 40 bytes send 20 of 40.
            const std::size_t promised = std::max<std::size_t>(content->size(), 16);
            response.set_content_provider(promised, reply.contentType,
                                          [content, sent](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                              if (offset < sent) return sink.write(content->data() + offset, sent - offset);
                                              return false;
                                          });
        } else {
            response.set_chunked_content_provider(reply.contentType,
                                                  [content, sent](std::size_t offset, httplib::DataSink& sink) {
                                                      // The second call has a non-zero offset and returns
                                                      // false. As the sink's done is never called, the
                                                      // closing chunk is not sent.
                                                      if (offset == 0 && sent > 0) return sink.write(content->data(), sent);
                                                      return false;
                                                  });
        }
        return;
    }
    if (!reply.contentType.empty()) response.set_header("Content-Type", reply.contentType);
    response.body = std::move(reply.body);
}

// Reads only the catalogue and the options, which do not change while serving, so it needs no
// lock. The batch size is passed in because Handle read it under the lock.
ScriptedReply Server::Generate(std::string_view scheme, const httplib::Request& request, const std::string& body,
                               std::optional<std::size_t> batchSize) const {
    const std::string& path = request.path;
    if (scheme == "http") {
        if (request.method != "GET" && request.method != "HEAD") return NotFound();
        if (IsStreamPath(path)) return StreamReply(_catalogue, path);
        if (IsCoverPath(path))
            return _options.pictureBombs ? ScriptedReply{200, "image/png", PictureBombPng()} : CoverPictureReply(path);
        // Stream and cover paths are tested earlier because whatever remains is taken as a room's
        // name: "/abc" looks up abc, and "/" alone gives a 404.
        const Room* room = path.size() > 1 ? _catalogue.FindRoom(std::string_view(path).substr(1)) : nullptr;
        if (!room) return NotFound();
        return {200, std::string(HtmlType), RoomPage(*room)};
    }
    if (request.method == "POST" && (path == GamingPath || path == ShowbizPath)) {
        const Listing listing = path == GamingPath ? Listing::Gaming : Listing::Showbiz;
        const CatalogueQuery query = CatalogueQuery::Parse(body);
        const std::size_t count = batchSize.value_or(DefaultBatchSize(path, body));
        return {200, std::string(JsonType), RoomsJson(_catalogue.Select(listing, query, count))};
    }
    if (request.method == "GET" && path == RegionListPath) {
        return {200, std::string(JsonType), RegionListJson(_catalogue.RegionGroups())};
    }
    if (request.method == "GET" && path == GameCategoryPath) {
        return {200, std::string(JsonType), CategoriesJson(_catalogue.Categories())};
    }
    // A known path asked for with the wrong method ends here too, as a 404 rather than a 405.
    return NotFound();
}

}  // namespace ServiceDouble
