#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "servicedouble/Catalogue.h"
#include "servicedouble/Certificates.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

// A local stand-in of the live-streaming service: HTTPS for the endpoints, plain HTTP for the room pages,
// both on 127.0.0.1. A client reaches it under the real host name through libcurl's connect-to map.
namespace ServiceDouble {

inline constexpr std::string_view GamingPath = "/openOfficialWeb/vedioList/11";
inline constexpr std::string_view ShowbizPath = "/openOfficialWeb/vedioList/5";
inline constexpr std::string_view RegionListPath = "/openInterface/getRegionList";
inline constexpr std::string_view GameCategoryPath = "/openInterface/getGameCategory";

struct Options {
    int httpsPort = 0;  // 0 takes any free port
    int httpPort = 0;
    // Where the CA certificate is written; empty makes a temporary directory that goes with the server.
    std::string caDirectory;
    std::uint64_t seed = DefaultSeed;
    bool pictureBombs = false;  // every cover is PictureBombPng()
};

enum class BodyFault {
    None,
    Truncated,      // Content-Length promises the whole body, half of it is sent, then the connection closes
    Broken,         // a chunked body that stops after half of it, without its last chunk
    MalformedJson,  // the first half of the body, sent as a complete reply
    JsonNull,       // the JSON literal null
    Huge,           // Content-Length promises HugeBodyLength bytes, and bytes keep coming while the client reads
    Endless,        // a chunked body that never ends while the client reads
    PictureBomb,    // a PNG of about 25 KB that decodes to 5000 x 5000 pixels
    FileAddress,    // a playlist whose first address is "file:///etc/passwd"
};

inline constexpr std::uint64_t HugeBodyLength = 2ULL * 1024 * 1024 * 1024;

// What goes wrong on one path, until cleared. The delay comes first (headers are held back too: a silent
// peer); a status replaces the reply.
struct Fault {
    std::chrono::milliseconds delay{0};
    std::optional<int> status = std::nullopt;
    BodyFault body = BodyFault::None;
    // Non-zero: after the headers, the body goes out one byte each drip, and a Huge or Endless body too.
    std::chrono::milliseconds drip{0};
    // Non-empty: the reply is a redirect there, with the fault's status (302 when none).
    std::string location = {};
};

// A reply given as it is, in place of the generated one.
struct ScriptedReply {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";  // empty sends no Content-Type
    std::string body;
};

struct RecordedRequest {
    std::string scheme;  // "https" or "http"
    std::string method;
    std::string path;    // decoded, without the query
    std::string target;  // as sent, query included
    // As the server's parser gives them: white space around a value is no part of it in HTTP and is gone.
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;

    // The first value of the header of that name, letter case ignored.
    std::optional<std::string> Header(std::string_view name) const;
};

class Server {
public:
    // Generates the data, the certificates and the CA file; throws std::runtime_error when it cannot.
    explicit Server(Options options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Listens on both ports and serves on its own threads; throws std::runtime_error when a port is taken.
    void Start();
    // Ends waiting delays, finishes the requests in progress and closes both ports.
    void Stop();

    int HttpsPort() const noexcept { return _httpsPort; }
    int HttpPort() const noexcept { return _httpPort; }
    const std::string& CaFilePath() const noexcept { return _caFilePath; }
    // "quillora.test:443:127.0.0.1:<https port>" and "quillora.test:80:127.0.0.1:<http port>".
    std::string HttpsConnectTo() const;
    std::string HttpConnectTo() const;
    // "https://quillora.test/", and "http://quillora.test/<veyl_id>".
    static std::string BaseAddress();
    static std::string RoomPageAddress(std::string_view veylId);

    const Catalogue& Data() const noexcept { return _catalogue; }

    // The controls below may be used from any thread while the server runs. A path is the request's
    // decoded path without its query, as RecordedRequest::path gives it.
    void SetFault(std::string path, Fault fault);
    void ClearFault(std::string_view path);
    // The reply for every request to the path, until cleared.
    void SetReply(std::string path, ScriptedReply reply);
    // Replies for the next requests to the path, one each, before the standing reply or the generated one.
    void QueueReplies(std::string path, std::vector<ScriptedReply> replies);
    void ClearReplies(std::string_view path);
    // Rooms per catalogue batch; nullopt gives 20 to 30, fixed for each distinct request.
    void SetBatchSize(std::optional<std::size_t> size);
    // Clears every fault, scripted reply and the batch size.
    void ResetControls();

    std::vector<RecordedRequest> Requests() const;
    void ClearRequests();
    // Called on a serving thread after each request joins the log, so that whoever waits on the log can look again.
    void RequestRecorded(std::function<void()> observer);

private:
    void Handle(std::string_view scheme, const httplib::Request& request, const std::string& body, httplib::Response& response);
    ScriptedReply Generate(std::string_view scheme, const httplib::Request& request, const std::string& body,
                           std::optional<std::size_t> batchSize) const;
    void Configure(httplib::Server& server, std::string scheme);
    void WaitFor(std::chrono::milliseconds delay);
    bool Stopping() const;

    Options _options;
    Catalogue _catalogue;
    Certificates _certificates;
    std::string _caDirectory;
    bool _ownsCaDirectory = false;
    std::string _caFilePath;

    std::unique_ptr<httplib::Server> _https;
    std::unique_ptr<httplib::Server> _http;
    std::thread _httpsThread;
    std::thread _httpThread;
    int _httpsPort = 0;
    int _httpPort = 0;

    mutable std::mutex _mutex;
    std::condition_variable _stopped;
    bool _stopping = false;
    std::map<std::string, Fault, std::less<>> _faults;
    std::map<std::string, ScriptedReply, std::less<>> _replies;
    std::map<std::string, std::deque<ScriptedReply>, std::less<>> _queued;
    std::optional<std::size_t> _batchSize;
    std::vector<RecordedRequest> _requests;
    std::function<void()> _recorded;
};

}  // namespace ServiceDouble
