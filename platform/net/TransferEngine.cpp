/*
 * Runs HTTP transfers on one dedicated thread that drives libcurl's multi interface. Start and
 * Cancel only put work on mutex-guarded queues and wake that thread; it configures each transfer,
 * keeps it in a map no other thread touches, and collects the response through libcurl's
 * callbacks. A finished hop goes to Finish, which either reports the result or, for a redirect,
 * lets NextHop judge the target and ApplyHop prepare the same handle for another round. Results
 * reach the caller's callback on the transfer thread, after the transfer has been taken apart.
 * Transfers still queued or in flight when the engine is destroyed are dropped without a callback.
 */
#include "platform/net/TransferEngine.h"

#include <arpa/inet.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/CurlLibrary.h"
#include "platform/net/HttpGrammar.h"
#include "platform/net/NetworkSettings.h"

namespace Platform::Net {

namespace {

using Detail::Curl;

struct SlistDeleter {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// slist_append returns the head of the list, which for a non-empty list is the pointer already
// owned. The release has to come before the reset, or reset would free the very list it is about
// to keep. On failure the old list is still intact and still owned.
void Append(Slist& list, const std::string& line) {
    auto* grown = Curl().slist_append(list.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    list.release();
    list.reset(grown);
}

// Compared before the count goes up, so ten redirects are followed and the eleventh ends the
// transfer.
constexpr int MaxRedirects = 10;

// Everything one request needs from Start to its callback. libcurl is given raw pointers to this
// object and to its buffers, so it must stay at one address while the easy handle lives; it is
// therefore handed around by unique_ptr.
struct Transfer {
    TransferEngine::TransferId id = 0;
    TransferRequest request;
    TransferEngine::Callback onDone;
    CURL* easy = nullptr;
    Slist headers;
    Slist connectTo;
    // Written by libcurl when a hop fails. Finish falls back to easy_strerror while it is empty.
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TransferResult result;
    bool overLimit = false;  // aborted by the byte limit

    // The hop in flight: the first request, then each redirect followed.
    std::string url;
    std::string method;
    // A working copy that a redirect may discard. libcurl reads the bytes straight from it, so it
    // must not change while the handle is in the multi handle.
    std::optional<std::string> body;
    bool bodyDropped = false;  // a redirect turned the request into a GET
    int redirects = 0;
    bool hopTrusted = false;    // goes where a connect-to entry sends it
    bool originPublic = false;  // the first hop reached a public address (or stood for one)
    // Set by OnPrerequest when it aborts a hop, so that Finish can tell that abort from other
    // failures and name the address.
    std::string refusedAddress;
    // Taken when Start creates the object, so time spent waiting in the queue counts towards the
    // request's time-out.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();

    // Runs before the members are destroyed, so the easy handle is gone before the header and
    // connect-to lists it points to are freed. The handle must have left the multi handle by then.
    ~Transfer() {
        if (easy) Curl().easy_cleanup(easy);
    }
};

struct UrlDeleter {
    void operator()(CURLU* url) const { Curl().url_cleanup(url); }
};

struct UrlParts {
    std::string scheme;
    std::string host;
    std::string port;
};

std::optional<UrlParts> Split(const std::string& url) {
    const auto& curl = Curl();
    std::unique_ptr<CURLU, UrlDeleter> handle(curl.url());
    if (!handle || curl.url_set(handle.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) return std::nullopt;
    UrlParts parts;
    const auto get = [&](CURLUPart part, std::string& into, unsigned flags) {
        char* text = nullptr;
        if (curl.url_get(handle.get(), part, &text, flags) != CURLUE_OK) return false;
        into = text;
        curl.free(text);
        return true;
    };
    if (!get(CURLUPART_SCHEME, parts.scheme, 0) || !get(CURLUPART_HOST, parts.host, 0) ||
        !get(CURLUPART_PORT, parts.port, CURLU_DEFAULT_PORT)) {
        return std::nullopt;
    }
    return parts;
}

// Whether a connect-to entry "host:port:addr:port" (an empty host or port matches any) takes this hop.
bool IsConnectedTo(const std::vector<std::string>& entries, const UrlParts& parts) {
    for (const auto& entry : entries) {
        const auto colon = entry.find(':');
        if (colon == std::string::npos) continue;
        const auto second = entry.find(':', colon + 1);
        const std::string_view host(entry.data(), colon);
        // In "example.org:443:localhost:8443" the colons stand at 11 and 15, so the port is the
        // three characters from 12, "443". In "::localhost:8443" host and port are both empty, and
        // the entry takes every hop.
        const std::string_view port =
            std::string_view(entry).substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
        if ((host.empty() || Detail::EqualsIgnoreCase(host, parts.host)) && (port.empty() || port == parts.port)) return true;
    }
    return false;
}

// Returning a count other than the one handed in makes libcurl end the transfer with a write
// error; overLimit tells Finish the real cause. With a limit of 100 and 90 bytes kept, a chunk of
// 11 is more than the 10 left and is refused whole.
std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::uint64_t limit = t.request.MaxResponseBytes;
    auto& body = t.result.Body;
    if (body.empty()) {
        // A promised length over the limit is refused before a byte of it is kept.
        curl_off_t promised = -1;
        // The length is -1 when the server declared none; then only the running check below
        // applies.
        if (Curl().easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &promised) == CURLE_OK && promised > 0 &&
            static_cast<std::uint64_t>(promised) > limit) {
            t.overLimit = true;
            return 0;
        }
    }
    const std::size_t length = size * count;
    if (length > limit - body.size()) {  // body.size() never passes limit, so this cannot wrap
        t.overLimit = true;
        return 0;
    }
    body.append(data, length);
    return length;
}

// libcurl passes one complete header line per call, status lines and the closing blank line
// included.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& result = static_cast<Transfer*>(user)->result;
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim or redirect response's headers are not the final ones.
        result.Headers.clear();
        result.ReasonPhrase.clear();
        // For "HTTP/1.1 404 Not Found" the spaces are at 8 and 12, and the phrase is "Not Found".
        // A status line without a second space leaves the phrase empty.
        const auto first = line.find(' ');
        const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second != std::string_view::npos) result.ReasonPhrase = Detail::TrimWhitespace(line.substr(second + 1));
    } else if (!line.empty() && Detail::IsWhitespace(line.front()) && !result.Headers.empty()) {
        // A line that begins with white space continues the previous field, so it is joined to
        // that value with a single space.
        auto& value = result.Headers.back().second;
        value += ' ';
        value += Detail::TrimWhitespace(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        result.Headers.emplace_back(std::string(line.substr(0, colon)),
                                    std::string(Detail::TrimWhitespace(line.substr(colon + 1))));
    }
    // Lines that were ignored count as consumed too; a smaller number would abort the transfer.
    return size * count;
}

bool HasHeader(const TransferRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.Headers) {
        if (Detail::EqualsIgnoreCase(key, name)) return true;
    }
    return false;
}

}  // namespace

namespace Detail {

bool IsPublicAddress(std::string_view address) {
    const std::string text(address);
    std::array<unsigned char, 16> v6{};
    std::array<unsigned char, 4> v4{};
    if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) {
        static constexpr std::array<unsigned char, 12> mappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};
        if (std::equal(mappedPrefix.begin(), mappedPrefix.end(), v6.begin())) {
            std::copy(v6.begin() + 12, v6.end(), v4.begin());
        } else {
            const bool zeroPrefix = std::all_of(v6.begin(), v6.begin() + 15, [](unsigned char b) { return b == 0; });
            if (zeroPrefix && v6[15] <= 1) return false;                // :: and ::1
            if ((v6[0] & 0xFE) == 0xFC) return false;                   // fc00::/7 unique local
            if (v6[0] == 0xFE && (v6[1] & 0xC0) == 0x80) return false;  // fe80::/10 link-local
            if (v6[0] == 0xFF) return false;                            // multicast
            return true;
        }
    } else if (inet_pton(AF_INET, text.c_str(), v4.data()) != 1) {
        return false;  // not an address: nothing to call public
    }
    const auto [a, b, c, d] = v4;
    (void)c;
    (void)d;
    if (a == 0 || a == 10 || a == 127 || a >= 224) return false;  // this network, private, loopback, multicast and reserved
    if (a == 169 && b == 254) return false;                       // link-local
    // The mask keeps the upper four bits of the second byte: 16 to 31 all give 16, while 32 gives
    // 32.
    if (a == 172 && (b & 0xF0) == 16) return false;               // 172.16.0.0/12
    if (a == 192 && b == 168) return false;
    // The upper two bits are 01 for 64 to 127, so 100.127.x.x is caught and 100.128.x.x is not.
    if (a == 100 && (b & 0xC0) == 64) return false;  // 100.64.0.0/10, carrier-grade NAT
    return true;
}

// Writes at most six significant digits and no trailing zeros: 1500 ms becomes "1.5" and 30000 ms
// becomes "30".
std::string SecondsText(std::chrono::milliseconds value) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, static_cast<double>(value.count()) / 1000.0, std::chars_format::general, 6).ptr;
    return std::string(text, end);
}

}  // namespace Detail

namespace {

// libcurl calls this once the connection stands but before the request is sent, so the address is
// the one really reached and not the result of a separate lookup. The first hop is only recorded,
// never refused. A later hop is aborted when the origin was public and the new address is not; a
// transfer that began on a private address may be redirected to another.
int OnPrerequest(void* user, char* primaryIp, char*, int, int) {
    auto& t = *static_cast<Transfer*>(user);
    if (t.redirects == 0) {
        // A hop that a connect-to entry sends somewhere stands for the public host it names.
        t.originPublic = t.hopTrusted || Detail::IsPublicAddress(primaryIp);
        return CURL_PREREQFUNC_OK;
    }
    if (t.originPublic && !t.hopTrusted && !Detail::IsPublicAddress(primaryIp)) {
        t.refusedAddress = primaryIp;
        return CURL_PREREQFUNC_ABORT;
    }
    return CURL_PREREQFUNC_OK;
}

// Sets what changes from one hop to the next. Returns an error text, or empty.
std::string ApplyHop(Transfer& t, const std::vector<std::string>& connectTo) {
    const auto& curl = Curl();
    CURL* e = t.easy;
    const auto parts = Split(t.url);
    if (!parts) return "The address " + t.url + " cannot be read.";
    // OnPrerequest reads this during the hop, so it has to be settled before the handle joins the
    // multi handle.
    t.hopTrusted = IsConnectedTo(connectTo, *parts);
    curl.easy_setopt(e, CURLOPT_URL, t.url.c_str());

    if (t.request.Timeout.count() > 0) {
        // The total covers every hop.
        const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t.started);
        // With a time-out of 5000 ms and 1800 ms spent, this hop gets 3200 ms. The floor of 1
        // matters because libcurl takes 0 as no limit at all.
        curl.easy_setopt(e, CURLOPT_TIMEOUT_MS,
                         static_cast<long>(std::max<std::int64_t>(1, (t.request.Timeout - spent).count())));
    }

    const auto& r = t.request;
    Slist headers;
    for (const auto& [name, value] : r.Headers) {
        // A body dropped by a redirect takes its description with it.
        if (t.bodyDropped && name.size() > 8 && Detail::EqualsIgnoreCase(std::string_view(name).substr(0, 8), "Content-"))
            continue;
        // A bare "Name:" would tell libcurl to leave the field out, which is what the lines below
        // rely on.
        Append(headers, value.empty() ? name + ";" : name + ": " + value);  // "Name;" is how libcurl sends an empty value
    }
    // libcurl's own defaults would add fields the caller never asked for.
    Append(headers, "Expect:");
    if (!HasHeader(r, "Accept")) Append(headers, "Accept:");
    // libcurl would label a posted body as form data by default. After a dropped body the caller's
    // own Content-Type was skipped above, so the default is suppressed in that case as well.
    if (t.bodyDropped || !HasHeader(r, "Content-Type")) Append(headers, "Content-Type:");
    // The handle is pointed at the new list before the move frees the previous hop's list.
    curl.easy_setopt(e, CURLOPT_HTTPHEADER, headers.get());
    t.headers = std::move(headers);

    // The custom verb outlives a hop. Left in place, a PUT that a 303 turned into a GET would
    // still go out as PUT.
    curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, nullptr);
    if (t.body) {
        // The explicit size lets a body contain zero bytes. POSTFIELDS does not copy: the handle
        // keeps pointing into t.body.
        curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body->size()));
        curl.easy_setopt(e, CURLOPT_POSTFIELDS, t.body->data());
        // POSTFIELDS makes the request a POST; this replaces only the verb, so a PUT or PATCH is
        // sent with the same body handling.
        if (t.method != "POST") curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    } else if (t.method == "GET") {
        curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (t.method == "HEAD") {
        // Naming HEAD through CUSTOMREQUEST would leave libcurl waiting for a body that does not
        // come.
        curl.easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (t.method == "POST") {
        // A POST without a body is sent with an explicit length of zero; without POSTFIELDS
        // libcurl would try to read the body from its read callback.
        curl.easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl.easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else {
        curl.easy_setopt(e, CURLOPT_HTTPGET, 1L);
        curl.easy_setopt(e, CURLOPT_CUSTOMREQUEST, t.method.c_str());
    }
    return {};
}

// Returns an error text, or empty when the handle is ready.
std::string Configure(Transfer& t) {
    const auto& curl = Curl();
    t.easy = curl.easy_init();
    if (!t.easy) return "The transfer could not be created.";
    CURL* e = t.easy;
    const auto& r = t.request;
    t.url = r.Url;
    t.method = r.Method;
    t.body = r.Body;

    // Lets Finish get from a bare easy handle back to its Transfer.
    curl.easy_setopt(e, CURLOPT_PRIVATE, &t);
    // Keeps libcurl from using signals for its time-outs, which would affect the whole process and
    // not just this thread.
    curl.easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl.easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, hop by hop, so that each one can be judged first.
    curl.easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(e, CURLOPT_PREREQFUNCTION, OnPrerequest);
    curl.easy_setopt(e, CURLOPT_PREREQDATA, &t);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl.easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl.easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl.easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl.easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl.easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl.easy_setopt(e, CURLOPT_TIMEOUT_MS, 0L);
    curl.easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(NetworkSettings::ConnectTimeout().count()));
    // Idle: under one byte a second, for that many seconds.
    const auto idleSeconds = (NetworkSettings::IdleTimeout().count() + 999) / 1000;
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl.easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(std::max<std::int64_t>(1, idleSeconds)));

    if (const auto caFile = NetworkSettings::CaFile()) {
        // Checked, unlike the other options, so that a transfer does not go on with a different
        // set of authorities than the configured one.
        if (curl.easy_setopt(e, CURLOPT_CAINFO, caFile->c_str()) != CURLE_OK) return "The CA file setting was refused.";
    }
    const auto connectTo = NetworkSettings::ConnectTo();
    for (const auto& entry : connectTo) Append(t.connectTo, entry);
    // libcurl keeps the pointer, so the list belongs to the Transfer and lasts as long as the
    // handle.
    if (t.connectTo) curl.easy_setopt(e, CURLOPT_CONNECT_TO, t.connectTo.get());
    if (!HasHeader(r, "User-Agent")) {
        // With neither a caller's header nor a default, no User-Agent is sent, as libcurl has none
        // of its own.
        if (const auto userAgent = NetworkSettings::DefaultUserAgent())
            curl.easy_setopt(e, CURLOPT_USERAGENT, userAgent->c_str());
    }
    return ApplyHop(t, connectTo);
}

// Keep hands the redirect response itself to the caller as a completed transfer, with its 3xx
// status.
enum class RedirectStep { Follow, Keep, TooMany };

// Judges the redirect the finished hop asks for and, when it is followed, sets up the next hop.
RedirectStep NextHop(Transfer& t, long status, const std::string& location) {
    const auto from = Split(t.url);
    const auto to = Split(location);
    if (!from || !to || (to->scheme != "http" && to->scheme != "https")) return RedirectStep::Keep;
    if (from->scheme == "https" && to->scheme == "http") return RedirectStep::Keep;  // never down to clear text
    if (t.redirects >= MaxRedirects) return RedirectStep::TooMany;

    std::string method = t.method;
    bool dropBody = false;
    // A 303 turns every method but HEAD into GET, while 301 and 302 do so only for POST. A PUT
    // answered with 302 stays a PUT and keeps its body, and 307 and 308 never change the method.
    if ((status == 303 && method != "HEAD") || ((status == 301 || status == 302) && method == "POST")) {
        method = "GET";
        dropBody = true;
    }
    // A POST, or any body, goes again only to the host it was meant for.
    if (!dropBody && (t.body || method == "POST") && !Detail::EqualsIgnoreCase(from->host, to->host)) return RedirectStep::Keep;

    t.method = std::move(method);
    if (dropBody) {
        // Once true it stays true. On later hops t.body is already empty, and without the memory
        // of it the Content- headers would return.
        t.bodyDropped = t.bodyDropped || t.body.has_value();
        t.body.reset();
    }
    t.url = location;
    ++t.redirects;
    return RedirectStep::Follow;
}

// Ends a transfer that is no longer in the multi handle or the active map. The callback and result
// are moved out first, so the handle and buffers are released before the caller's code runs. No
// mutex is held, so the callback may call Start or Cancel; it must not throw, because nothing
// above it on this thread catches.
void Complete(std::unique_ptr<Transfer> transfer) {
    auto onDone = std::move(transfer->onDone);
    auto result = std::move(transfer->result);
    transfer.reset();
    onDone(std::move(result));
}

}  // namespace

std::string MaxResponseBytesMessage(std::uint64_t limit) {
    return "Cannot write more bytes to the buffer than the configured maximum buffer size: " + std::to_string(limit) + ".";
}

// The mutex guards the fields between it and the active map, except the atomic counter. The multi
// pointer and the reason text are written once, by the transfer thread under the mutex, so that
// thread later reads them without it.
struct TransferEngine::Impl {
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable woken;  // the thread's wait while it has no libcurl
    // Atomic because Start counts up before it takes the mutex. The first id handed out is 1.
    std::atomic<TransferId> nextId{0};
    std::vector<std::unique_ptr<Transfer>> starting;
    std::vector<TransferId> cancelling;
    bool stopping = false;
    bool prepared = false;    // the thread has its libcurl and multi handle, or knows it has none
    std::string unavailable;  // why there is no libcurl

    // Only the transfer thread touches this.
    std::map<TransferId, std::unique_ptr<Transfer>> active;

    void Run();
    bool Prepare();
    void RunWithout();
    void StartQueued(std::vector<std::unique_ptr<Transfer>> queued);
    void CancelQueued(const std::vector<TransferId>& ids);
    void Finish(CURL* easy, CURLcode code);
    // Called with the mutex held. Before the thread is ready it looks at its queues anyway.
    void Wake() {
        if (!prepared) return;
        // libcurl remembers a wake-up: one that arrives after the queues were emptied but before
        // the poll begins makes that poll return at once, so no request is left waiting.
        if (multi) {
            Curl().multi_wakeup(multi);
        } else {
            woken.notify_one();
        }
    }
};

// Every transfer is tried by itself: a refusal or an exception becomes that transfer's Failed
// result, and the rest of the queue still starts.
void TransferEngine::Impl::StartQueued(std::vector<std::unique_ptr<Transfer>> queued) {
    for (auto& transfer : queued) {
        std::string error;
        try {
            error = transfer->request.MaxResponseBytes == 0 ? "The response byte limit must be positive." : Configure(*transfer);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty() && Curl().multi_add_handle(multi, transfer->easy) != CURLM_OK)
            error = "The transfer could not be started.";
        if (!error.empty()) {
            transfer->result.Outcome = TransferOutcome::Failed;
            transfer->result.ErrorMessage = std::move(error);
            Complete(std::move(transfer));
            continue;
        }
        const auto id = transfer->id;
        active.emplace(id, std::move(transfer));
    }
}

void TransferEngine::Impl::CancelQueued(const std::vector<TransferId>& ids) {
    for (const auto id : ids) {
        const auto it = active.find(id);
        if (it == active.end()) continue;  // already ended
        auto transfer = std::move(it->second);
        active.erase(it);
        Curl().multi_remove_handle(multi, transfer->easy);
        // Whatever had arrived is thrown away, so a canceled result carries no partial headers or
        // body.
        transfer->result = TransferResult{};
        transfer->result.Outcome = TransferOutcome::Canceled;
        Complete(std::move(transfer));
    }
}

// Handles one hop's end. Either the handle goes back into the multi handle and the entry stays
// active, or the entry is removed and the callback gets its result.
void TransferEngine::Impl::Finish(CURL* easy, CURLcode code) {
    const auto& curl = Curl();
    Transfer* raw = nullptr;
    curl.easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    const auto it = active.find(raw->id);
    auto& t = *it->second;
    // Has to come first: a handle must leave the multi handle before it can be added again for a
    // redirect or cleaned up.
    curl.multi_remove_handle(multi, easy);

    auto& result = t.result;
    const auto timeout = t.request.Timeout;
    const auto spent = std::chrono::steady_clock::now() - t.started;
    // One millisecond of slack, so that a time-out reported slightly early still counts as the
    // total one. A request without a time-out never gets here as true.
    const bool totalSpent = timeout.count() > 0 && spent >= timeout - std::chrono::milliseconds(1);
    if (code == CURLE_OK) {
        long status = 0;
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        char* location = nullptr;
        const bool redirect = status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
        if (redirect && curl.easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) == CURLE_OK && location) {
            // Copied, because the text belongs to the handle, which the next hop reconfigures.
            const std::string next(location);
            bool ended = true;  // failed or timed out rather than handed back
            switch (NextHop(t, status, next)) {
            case RedirectStep::Follow: {
                // ApplyHop would grant at least 1 ms, so without this check a request whose time
                // is up would still start another hop.
                if (totalSpent) {
                    result = TransferResult{};
                    result.Outcome = TransferOutcome::TimedOut;
                    result.ErrorMessage = "The operation timed out while following a redirect.";
                    break;
                }
                // The redirect's own response must not mix with the next one. Its bytes would also
                // count against the limit, and OnBody looks at the promised length only while the
                // body is empty.
                result.Headers.clear();
                result.ReasonPhrase.clear();
                result.Body.clear();
                t.errorBuffer[0] = '\0';
                std::string error;
                try {
                    error = ApplyHop(t, NetworkSettings::ConnectTo());
                } catch (const std::exception& e) {
                    error = e.what();
                }
                if (error.empty() && curl.multi_add_handle(multi, easy) == CURLM_OK) return;
                result = TransferResult{};
                result.Outcome = TransferOutcome::Failed;
                result.ErrorMessage = error.empty() ? "The redirect could not be followed." : error;
                break;
            }
            case RedirectStep::TooMany:
                result = TransferResult{};
                result.Outcome = TransferOutcome::Failed;
                result.ErrorMessage = "The request was redirected more than " + std::to_string(MaxRedirects) + " times.";
                break;
            case RedirectStep::Keep: ended = false; break;
            }
            if (ended) {
                auto transfer = std::move(it->second);
                active.erase(it);
                Complete(std::move(transfer));
                return;
            }
        }
        result.Outcome = TransferOutcome::Completed;
        result.StatusCode = static_cast<int>(status);
    } else {
        // libcurl uses one code for the total, connect and idle time-outs. Only the total one
        // becomes TimedOut: with a time-out of 10 seconds, a transfer that stalls and is stopped
        // after 4 is Failed, with the idle message.
        result.Outcome = code == CURLE_OPERATION_TIMEDOUT && totalSpent ? TransferOutcome::TimedOut : TransferOutcome::Failed;
        // The two aborts made by the callbacks come first, since libcurl's own text would only say
        // that a callback stopped the transfer.
        if (t.overLimit) {
            result.ErrorMessage = MaxResponseBytesMessage(t.request.MaxResponseBytes);
        } else if (!t.refusedAddress.empty()) {
            result.ErrorMessage = "The redirect from a public address to " + t.refusedAddress + " was refused.";
        } else if (code == CURLE_OPERATION_TIMEDOUT && !totalSpent) {
            curl_off_t ready = 0;  // microseconds until the request could go out; zero while still connecting
            curl.easy_getinfo(easy, CURLINFO_PRETRANSFER_TIME_T, &ready);
            result.ErrorMessage = ready == 0 ? "The connection was not made within the connect time-out of " +
                                                   Detail::SecondsText(NetworkSettings::ConnectTimeout()) + " seconds."
                                             : "The transfer stalled: nothing arrived within the idle time-out of " +
                                                   Detail::SecondsText(NetworkSettings::IdleTimeout()) + " seconds.";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            result.ErrorMessage = "The request timed out after " + Detail::SecondsText(timeout) + " seconds.";
        } else {
            result.ErrorMessage = t.errorBuffer[0] ? t.errorBuffer : curl.easy_strerror(code);
        }
        result.StatusCode = 0;
        result.Headers.clear();
        result.Body.clear();
    }
    auto transfer = std::move(it->second);
    active.erase(it);
    Complete(std::move(transfer));
}

// Loads libcurl and sets it up; false, with the reason kept, without it.
bool TransferEngine::Impl::Prepare() {
    CURLM* made = nullptr;
    std::string why;
    try {
        const auto& curl = Curl();
        if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
            why = "The network library could not be initialised.";
        } else if (made = curl.multi_init(); !made) {
            // Balances the successful global_init; the destructor does this only when there is a
            // multi handle.
            curl.global_cleanup();
            why = "The network library could not be initialised.";
        }
    } catch (const std::exception& e) {
        why = e.what();
    }
    // Published together under the mutex, so that Wake never sees prepared without the matching
    // handle. Work queued earlier needs no wake-up, as the thread looks at its queues next.
    std::lock_guard lock(mutex);
    multi = made;
    unavailable = std::move(why);
    prepared = true;
    return multi != nullptr;
}

// Without libcurl every transfer fails at once, naming why; the engine keeps answering.
void TransferEngine::Impl::RunWithout() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> queued;
        {
            std::unique_lock lock(mutex);
            // The condition is tested before sleeping, so transfers queued while Prepare was still
            // running are found at once.
            woken.wait(lock, [this] { return stopping || !starting.empty() || !cancelling.empty(); });
            if (stopping) return;
            queued.swap(starting);
            cancelling.clear();  // nothing is in flight to cancel
        }
        // Outside the lock, because a callback that calls Start would otherwise block on the mutex
        // its own thread holds.
        for (auto& transfer : queued) {
            transfer->result.Outcome = TransferOutcome::Failed;
            transfer->result.ErrorMessage = unavailable;
            Complete(std::move(transfer));
        }
    }
}

void TransferEngine::Impl::Run() {
    pthread_setname_np(pthread_self(), "transfer");  // told apart in /proc and in a debugger
    if (!Prepare()) {
        RunWithout();
        return;
    }
    const auto& curl = Curl();
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> queued;
        std::vector<TransferId> cancels;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            // Swapped out so that the mutex is held only briefly and is free again when callbacks
            // run.
            queued.swap(starting);
            cancels.swap(cancelling);
        }
        // Starting comes before canceling: a transfer queued and canceled in the same round is
        // then already active, and its cancellation is found.
        StartQueued(std::move(queued));
        CancelQueued(cancels);

        int running = 0;
        curl.multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl.multi_info_read(multi, &left)) {
            // The message is no longer valid once its handle is removed, so Finish receives the
            // handle and code as values.
            if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
        }
        // With nothing in flight nothing is due: sleep until Start, Cancel or the destructor wakes the poll.
        // Otherwise libcurl shortens the wait to its own next time-out.
        curl.multi_poll(multi, nullptr, 0, active.empty() ? std::numeric_limits<int>::max() : 1000, nullptr);
    }
    // Handles leave the multi handle before they are cleaned up, and the destructor finds none
    // left when it frees the multi handle.
    for (auto& [id, transfer] : active) curl.multi_remove_handle(multi, transfer->easy);
    active.clear();
}

TransferEngine::TransferEngine() : _impl(std::make_unique<Impl>()) {
    // libcurl is loaded and set up on the thread: a thread started while the dynamic loader maps a library waits
    // for it. This object is destroyed before libcurl's and OpenSSL's own exit-time clean-up runs.
    _impl->thread = std::thread([impl = _impl.get()] { impl->Run(); });
}

TransferEngine::~TransferEngine() {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
        _impl->Wake();
    }
    // A thread cannot join itself; the attempt would throw from a destructor.
    if (_impl->thread.get_id() == std::this_thread::get_id()) {
        _impl->thread.detach();  // the process is exiting from inside a completion
        return;
    }
    _impl->thread.join();
    _impl->starting.clear();
    // Only after the join, when nothing polls the multi handle any more. Without a multi handle
    // there is no global_init left to balance.
    if (_impl->multi) {
        Curl().multi_cleanup(_impl->multi);
        Curl().global_cleanup();
    }
}

TransferEngine& TransferEngine::Instance() {
    static TransferEngine engine;
    return engine;
}

TransferEngine::TransferId TransferEngine::Start(TransferRequest request, Callback onDone) {
    auto transfer = std::make_unique<Transfer>();
    transfer->id = ++_impl->nextId;
    transfer->request = std::move(request);
    transfer->onDone = std::move(onDone);
    // Read now, because the push below moves the transfer away. The callback may even run before
    // this method returns.
    const auto id = transfer->id;
    {
        std::lock_guard lock(_impl->mutex);
        _impl->starting.push_back(std::move(transfer));
        _impl->Wake();
    }
    return id;
}

// Only a request: the callback still comes once, from the transfer thread, with Canceled or with
// the real outcome if that was reached first. An id that has already ended is ignored.
void TransferEngine::Cancel(TransferId id) {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->cancelling.push_back(id);
        _impl->Wake();
    }
}

// Ties a transfer to a cancellation token. The id is needed for the registration, so the transfer
// starts first and may end on the other thread before the registration exists; the shared Binding
// settles which side comes first.
void TransferEngine::Start(TransferRequest request, const Async::CancellationToken& token, Callback onDone) {
    // The registration is dropped before onDone runs, also when the transfer ends before it was stored.
    struct Binding {
        std::mutex mutex;
        bool done = false;
        Async::CancellationRegistration registration;
    };
    auto binding = std::make_shared<Binding>();
    const auto id = Start(std::move(request), [binding, onDone = std::move(onDone)](TransferResult result) {
        Async::CancellationRegistration registration;
        {
            std::lock_guard lock(binding->mutex);
            binding->done = true;
            // Moved out under the lock, so that Unregister and the caller's callback both run
            // without holding the binding's mutex.
            registration = std::move(binding->registration);
        }
        registration.Unregister();
        onDone(std::move(result));
    });
    auto registration = token.Register([this, id] { Cancel(id); });
    std::lock_guard lock(binding->mutex);
    // If the transfer has already ended, no later step would collect a stored registration, so it
    // stays local and goes with this scope, after the lock is released.
    if (!binding->done) binding->registration = std::move(registration);
}

}  // namespace Platform::Net
