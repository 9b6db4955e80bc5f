/*
 * Turns hits into form-encoded posts to the collect endpoint, along two paths. Enqueue settles the
 * property and the client identifier on the calling thread, then leaves the hit to one background
 * thread; SendNow posts on the calling thread and is what the terminate handler uses. Both end in
 * Body and Post, which drops a hit that fails. The manager's own fields are guarded by its mutex
 * and the queue by a second one in Sender, so a slow transfer holds up neither.
 */
#include "platform/services/AnalyticsManager.h"

#include <cxxabi.h>
#include <errno.h>
#include <pthread.h>
#include <condition_variable>
#include <deque>
#include <random>
#include <thread>
#include <typeinfo>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"
#include "platform/net/HttpClient.h"
#include "platform/storage/ApplicationData.h"

namespace Platform::Analytics {
namespace {

constexpr std::chrono::seconds TransferTimeout{10};

std::string NewClientId() {
    std::random_device device;
    // random_device yields 32 bits a call, so two draws fill the 64-bit seed.
    std::mt19937_64 random((static_cast<std::uint64_t>(device()) << 32) ^ device());
    unsigned char bytes[16];
    for (auto& b : bytes) b = static_cast<unsigned char>(random());
    // The upper half of byte 6 is overwritten and the lower half stays random: 0xAB becomes 0x0B,
    // then 0x4B. Byte 8 loses only its top two bits: 0xFF becomes 0x3F, then 0xBF.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);  // version 4: random
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int i = 0; i < 16; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 give groups of 8-4-4-4-12 digits, 36 characters in
        // all.
        if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
        id += digits[bytes[i] >> 4];
        id += digits[bytes[i] & 0x0F];
    }
    return id;
}

Net::HttpClient& Client() {
    // Shared by every hit for the life of the process, terminate handler included.
    static Net::HttpClient* client = [] {
        // Never deleted, so static destruction at exit cannot take the client away from the
        // detached sender thread.
        auto* c = new Net::HttpClient();
        c->Timeout(std::chrono::duration_cast<std::chrono::milliseconds>(TransferTimeout));
        return c;
    }();
    return *client;
}

// Blocks for at most the given wait. Neither a time-out nor the server's answer is looked at, so
// callers learn nothing about delivery.
void Post(const std::string& endpoint, const std::string& body, std::chrono::milliseconds wait) {
    try {
        auto content = std::make_shared<Net::StringContent>(body, "utf-8", "application/x-www-form-urlencoded");
        Client().PostAsync(endpoint, content).WaitFor(wait);
    } catch (...) {
        // A hit that cannot be sent is dropped; analytics never disturbs the application.
    }
}

std::terminate_handler previousTerminate = nullptr;

[[noreturn]] void ReportAndTerminate() {
    // There is no current exception when terminate was called directly; then nothing is sent.
    if (auto error = std::current_exception(); error && AnalyticsManager::Current().ReportUncaughtExceptions()) {
        auto hit = HitBuilder::CreateException(AnalyticsManager::Describe(error), true).Build();
        // The empty property stands for the first tracker's. The queue is bypassed because its
        // thread may not get another turn before the process ends.
        AnalyticsManager::Current().SendNow("", std::move(hit), std::chrono::seconds(2));
    }
    // Abort covers both the case of no earlier handler and an earlier handler that returns.
    if (previousTerminate) previousTerminate();
    std::abort();
}

// The process goes on after such an error, so its hit is marked non-fatal and queued. The error is
// printed whether or not reporting is on.
void ReportFireAndForgetError(std::exception_ptr error) {
    auto& manager = AnalyticsManager::Current();
    if (manager.ReportUncaughtExceptions()) {
        manager.Enqueue("", HitBuilder::CreateException(AnalyticsManager::Describe(error), false).Build());
    }
    Platform::Async::PrintUnhandledException(error);
}

}  // namespace

// One thread sends the queued hits one after another, so they arrive in the order they were made.
struct AnalyticsManager::Sender {
    struct Item {
        std::string propertyId;
        std::string clientId;
        Hit hit;
    };
    // Guards the queue and the running flag.
    std::mutex mutex;
    std::condition_variable queued;
    std::deque<Item> items;
    // Set once by the first Enqueue and never cleared, since the thread loops for the rest of the
    // process.
    bool running = false;
};

AnalyticsManager::AnalyticsManager() : _appName(program_invocation_short_name), _sender(std::make_shared<Sender>()) {}

// Never destroyed: the detached sender thread keeps using the manager through its captured
// pointer.
AnalyticsManager& AnalyticsManager::Current() {
    static AnalyticsManager* current = new AnalyticsManager();
    return *current;
}

std::shared_ptr<Tracker> AnalyticsManager::CreateTracker(const std::string& propertyId) {
    auto tracker = std::make_shared<Tracker>(*this, propertyId);
    // Before any hit, so that a hit made off the UI thread has an identifier without reading the settings.
    ClientId();
    // Taken only after ClientId has returned, because that locks the same non-recursive mutex.
    std::lock_guard lock(_mutex);
    _trackers.push_back(tracker);
    return tracker;
}

std::shared_ptr<Tracker> AnalyticsManager::ExceptionTracker() const {
    std::lock_guard lock(_mutex);
    return _trackers.empty() ? nullptr : _trackers.front();
}

bool AnalyticsManager::ReportUncaughtExceptions() const {
    std::lock_guard lock(_mutex);
    return _reportUncaughtExceptions;
}

void AnalyticsManager::ReportUncaughtExceptions(bool value) {
    std::lock_guard lock(_mutex);
    // Switching on twice must not reach set_terminate again: it would return ReportAndTerminate as
    // the previous handler, which would then call itself without end.
    if (value == _reportUncaughtExceptions) return;
    _reportUncaughtExceptions = value;
    if (value) {
        Async::SetUnhandledExceptionHandler(ReportFireAndForgetError);
        previousTerminate = std::set_terminate(ReportAndTerminate);
    } else {
        Async::SetUnhandledExceptionHandler(nullptr);
        std::set_terminate(previousTerminate);
    }
}

std::string AnalyticsManager::CollectEndpoint() const {
    std::lock_guard lock(_mutex);
    return _collectEndpoint;
}

void AnalyticsManager::CollectEndpoint(std::string value) {
    std::lock_guard lock(_mutex);
    _collectEndpoint = std::move(value);
}

std::string AnalyticsManager::AppName() const {
    std::lock_guard lock(_mutex);
    return _appName;
}

void AnalyticsManager::AppName(std::string value) {
    std::lock_guard lock(_mutex);
    _appName = std::move(value);
}

std::string AnalyticsManager::Describe(std::exception_ptr error) {
    if (!error) return "unknown";
    try {
        // Rethrowing is how the stored error's dynamic type is reached; anything not derived from
        // std::exception ends up as "unknown".
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        int status = 0;
        // Turns a name such as St13runtime_error into std::runtime_error. The buffer comes from
        // malloc, hence the free below; if demangling fails the raw name is used.
        char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
        std::string description = status == 0 && name ? name : typeid(e).name();
        std::free(name);
        return description;
    } catch (...) {
        return "unknown";
    }
}

// The UI thread reads the settings each time and refreshes the cached copy. Other threads take the
// cached copy and read the settings only while it is still empty.
std::string AnalyticsManager::ClientId() {
    if (!Async::Dispatcher::UI().HasThreadAccess()) {
        std::lock_guard lock(_mutex);
        if (!_clientId.empty()) return _clientId;
    }
    // Called without the lock, since its fallback path takes the same mutex.
    std::string id = ReadClientId();
    std::lock_guard lock(_mutex);
    _clientId = id;
    return id;
}

std::string AnalyticsManager::ReadClientId() {
    try {
        // Held for the whole call: the data root may move meanwhile, and with it the current settings.
        const auto settings = Storage::ApplicationData::Current()->LocalSettings();
        auto& values = settings->Values();
        // A stored value that is empty or not a string counts as absent and is overwritten with a
        // new identifier.
        if (auto stored = values.Lookup(ClientIdKey);
            stored && std::holds_alternative<std::string>(*stored) && !std::get<std::string>(*stored).empty()) {
            return std::get<std::string>(*stored);
        }
        std::string id = NewClientId();
        values.Insert(ClientIdKey, id);
        return id;
    } catch (...) {
        // Without settings the identifier lasts for this run only.
        std::lock_guard lock(_mutex);
        // Made once, so repeated failures still give the same identifier throughout the run.
        if (_fallbackClientId.empty()) _fallbackClientId = NewClientId();
        return _fallbackClientId;
    }
}

// The common fields come first, then the hit's own in the map's key order, so an exception hit
// ends with exd, exf, t. An empty application name leaves "an" out.
std::string AnalyticsManager::Body(const std::string& propertyId, const std::string& clientId, const Hit& hit) {
    std::vector<std::pair<std::string, std::string>> fields{
        {"v", "1"}, {"tid", propertyId}, {"cid", clientId}, {"ds", "app"}, {"aip", "1"}};
    if (const std::string name = AppName(); !name.empty()) fields.emplace_back("an", name);
    for (const auto& [key, value] : hit) fields.emplace_back(key, value);
    return Net::FormUrlEncodedContent(fields).Bytes();
}

void AnalyticsManager::Enqueue(const std::string& propertyId, Hit hit) {
    std::string id = propertyId;
    if (id.empty()) {
        // Exception hits go to the first tracker's property.
        const auto tracker = ExceptionTracker();
        // Without a tracker, or with one that has no property, the hit is dropped.
        if (!tracker || tracker->PropertyId().empty()) return;
        id = tracker->PropertyId();
    }
    // Settled now, so the sender thread never has to read the settings. The endpoint and
    // application name, by contrast, are read when the hit is sent.
    std::string clientId = ClientId();
    auto sender = _sender;
    std::lock_guard lock(sender->mutex);
    sender->items.push_back({std::move(id), std::move(clientId), std::move(hit)});
    // For the first hit no thread is waiting yet. Nothing is lost, as the new thread tests the
    // queue before it sleeps.
    sender->queued.notify_one();
    if (sender->running) return;
    sender->running = true;
    std::thread([this, sender] {
        pthread_setname_np(pthread_self(), "analytics");
        std::unique_lock queueLock(sender->mutex);
        while (true) {
            sender->queued.wait(queueLock, [&] { return !sender->items.empty(); });
            Sender::Item item = std::move(sender->items.front());
            sender->items.pop_front();
            // Released during the transfer, so that Enqueue can add hits without waiting for the
            // network.
            queueLock.unlock();
            Post(CollectEndpoint(), Body(item.propertyId, item.clientId, item.hit),
                 std::chrono::duration_cast<std::chrono::milliseconds>(TransferTimeout));
            queueLock.lock();
        }
    }).detach();
}

// Resolves the property as Enqueue does, but posts on the calling thread and so may overtake hits
// still in the queue.
void AnalyticsManager::SendNow(const std::string& propertyId, Hit hit, std::chrono::milliseconds timeout) {
    std::string id = propertyId;
    if (id.empty()) {
        const auto tracker = ExceptionTracker();
        if (!tracker || tracker->PropertyId().empty()) return;
        id = tracker->PropertyId();
    }
    Post(CollectEndpoint(), Body(id, ClientId(), hit), timeout);
}

}  // namespace Platform::Analytics
