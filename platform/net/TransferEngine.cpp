#include "platform/net/TransferEngine.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

#include "platform/net/HttpGrammar.h"
#include "platform/net/NetworkSettings.h"

namespace Platform::Net {

namespace {

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

void Append(Slist& list, const std::string& line) {
    auto* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown) throw std::bad_alloc();
    list.release();
    list.reset(grown);
}

struct Transfer {
    TransferEngine::TransferId id = 0;
    TransferRequest request;
    TransferEngine::Callback onDone;
    CURL* easy = nullptr;
    Slist headers;
    Slist connectTo;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    TransferResult result;
    bool overLimit = false;  // aborted by the byte limit

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::uint64_t limit = t.request.MaxResponseBytes;
    auto& body = t.result.Body;
    if (body.empty()) {
        // A promised length over the limit is refused before a byte of it is kept.
        curl_off_t promised = -1;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &promised) == CURLE_OK && promised > 0 &&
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

std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& result = static_cast<Transfer*>(user)->result;
    std::string_view line(data, size * count);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        // A new status line: an interim or redirect response's headers are not the final ones.
        result.Headers.clear();
        result.ReasonPhrase.clear();
        const auto first = line.find(' ');
        const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second != std::string_view::npos) result.ReasonPhrase = Detail::TrimWhitespace(line.substr(second + 1));
    } else if (!line.empty() && Detail::IsWhitespace(line.front()) && !result.Headers.empty()) {
        auto& value = result.Headers.back().second;
        value += ' ';
        value += Detail::TrimWhitespace(line);
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
        result.Headers.emplace_back(std::string(line.substr(0, colon)), std::string(Detail::TrimWhitespace(line.substr(colon + 1))));
    }
    return size * count;
}

bool HasHeader(const TransferRequest& request, std::string_view name) {
    for (const auto& [key, value] : request.Headers) {
        if (Detail::EqualsIgnoreCase(key, name)) return true;
    }
    return false;
}

// Returns an error text, or empty when the handle is ready.
std::string Configure(Transfer& t) {
    t.easy = curl_easy_init();
    if (!t.easy) return "The transfer could not be created.";
    CURL* e = t.easy;
    const auto& r = t.request;

    curl_easy_setopt(e, CURLOPT_URL, r.Url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 50L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(r.Timeout.count()));

    if (const auto caFile = NetworkSettings::CaFile()) {
        if (curl_easy_setopt(e, CURLOPT_CAINFO, caFile->c_str()) != CURLE_OK) return "The CA file setting was refused.";
    }
    for (const auto& entry : NetworkSettings::ConnectTo()) Append(t.connectTo, entry);
    if (t.connectTo) curl_easy_setopt(e, CURLOPT_CONNECT_TO, t.connectTo.get());

    for (const auto& [name, value] : r.Headers) {
        Append(t.headers, value.empty() ? name + ";" : name + ": " + value);  // "Name;" is how libcurl sends an empty value
    }
    // libcurl's own defaults would add fields the caller never asked for.
    Append(t.headers, "Expect:");
    if (!HasHeader(r, "Accept")) Append(t.headers, "Accept:");
    if (!HasHeader(r, "Content-Type")) Append(t.headers, "Content-Type:");
    if (!HasHeader(r, "User-Agent")) {
        if (const auto userAgent = NetworkSettings::DefaultUserAgent()) curl_easy_setopt(e, CURLOPT_USERAGENT, userAgent->c_str());
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers.get());

    if (r.Body) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.Body->size()));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.Body->data());
        if (r.Method != "POST") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.Method.c_str());
    } else if (r.Method == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (r.Method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (r.Method == "POST") {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(0));
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
    } else {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r.Method.c_str());
    }
    return {};
}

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

struct TransferEngine::Impl {
    CURLM* multi = nullptr;
    std::thread thread;

    std::mutex mutex;
    std::atomic<TransferId> nextId{0};
    std::vector<std::unique_ptr<Transfer>> starting;
    std::vector<TransferId> cancelling;
    bool stopping = false;

    // Only the transfer thread touches this.
    std::map<TransferId, std::unique_ptr<Transfer>> active;

    void Run();
    void StartQueued(std::vector<std::unique_ptr<Transfer>> queued);
    void CancelQueued(const std::vector<TransferId>& ids);
    void Finish(CURL* easy, CURLcode code);
    void Wake() { curl_multi_wakeup(multi); }
};

void TransferEngine::Impl::StartQueued(std::vector<std::unique_ptr<Transfer>> queued) {
    for (auto& transfer : queued) {
        std::string error;
        try {
            error = transfer->request.MaxResponseBytes == 0 ? "The response byte limit must be positive." : Configure(*transfer);
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (error.empty() && curl_multi_add_handle(multi, transfer->easy) != CURLM_OK) error = "The transfer could not be started.";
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
        curl_multi_remove_handle(multi, transfer->easy);
        transfer->result = TransferResult{};
        transfer->result.Outcome = TransferOutcome::Canceled;
        Complete(std::move(transfer));
    }
}

void TransferEngine::Impl::Finish(CURL* easy, CURLcode code) {
    Transfer* raw = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &raw);
    const auto it = active.find(raw->id);
    auto transfer = std::move(it->second);
    active.erase(it);
    curl_multi_remove_handle(multi, easy);

    auto& result = transfer->result;
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        result.Outcome = TransferOutcome::Completed;
        result.StatusCode = static_cast<int>(status);
    } else {
        result.Outcome = code == CURLE_OPERATION_TIMEDOUT && transfer->request.Timeout.count() > 0 ? TransferOutcome::TimedOut
                                                                                                     : TransferOutcome::Failed;
        result.ErrorMessage = transfer->overLimit        ? MaxResponseBytesMessage(transfer->request.MaxResponseBytes)
                              : transfer->errorBuffer[0] ? transfer->errorBuffer
                                                         : curl_easy_strerror(code);
        result.StatusCode = 0;
        result.Headers.clear();
        result.Body.clear();
    }
    Complete(std::move(transfer));
}

void TransferEngine::Impl::Run() {
    for (;;) {
        std::vector<std::unique_ptr<Transfer>> queued;
        std::vector<TransferId> cancels;
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
            queued.swap(starting);
            cancels.swap(cancelling);
        }
        StartQueued(std::move(queued));
        CancelQueued(cancels);

        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
        }
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, transfer] : active) curl_multi_remove_handle(multi, transfer->easy);
    active.clear();
}

TransferEngine::TransferEngine() : _impl(std::make_unique<Impl>()) {
    // Initialised inside the constructor so that this object is destroyed before libcurl's and OpenSSL's
    // own exit-time clean-up runs.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    _impl->multi = curl_multi_init();
    _impl->thread = std::thread([impl = _impl.get()] { impl->Run(); });
}

TransferEngine::~TransferEngine() {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->stopping = true;
    }
    _impl->Wake();
    if (_impl->thread.get_id() == std::this_thread::get_id()) {
        _impl->thread.detach();  // the process is exiting from inside a completion
        return;
    }
    _impl->thread.join();
    _impl->starting.clear();
    curl_multi_cleanup(_impl->multi);
    curl_global_cleanup();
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
    const auto id = transfer->id;
    {
        std::lock_guard lock(_impl->mutex);
        _impl->starting.push_back(std::move(transfer));
    }
    _impl->Wake();
    return id;
}

void TransferEngine::Cancel(TransferId id) {
    {
        std::lock_guard lock(_impl->mutex);
        _impl->cancelling.push_back(id);
    }
    _impl->Wake();
}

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
            registration = std::move(binding->registration);
        }
        registration.Unregister();
        onDone(std::move(result));
    });
    auto registration = token.Register([this, id] { Cancel(id); });
    std::lock_guard lock(binding->mutex);
    if (!binding->done) binding->registration = std::move(registration);
}

}  // namespace Platform::Net
