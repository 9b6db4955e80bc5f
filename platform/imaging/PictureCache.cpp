/*
 * Fetches pictures over HTTP, decodes them on background threads and keeps them in a
 * least-recently-used cache bounded by decoded bytes. LoadAsync answers from the cache, joins a
 * load already under way, or starts a request whose response is posted to the decode queue. The
 * finishing step then drops the load's record, stores the picture and completes the shared task.
 * One mutex guards the entry list, its index, the byte count and the table of loads, and it is not
 * recursive, so no code may call a locking method while holding it.
 */
#include "platform/imaging/PictureCache.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <functional>
#include <thread>

#include "platform/imaging/PictureDecoder.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Uri.h"

namespace Platform::Imaging {
namespace {

constexpr std::size_t DecodeThreads = 2;

// Decoding is CPU work: it must not hold up the UI thread nor the one transfer thread.
class DecodeQueue {
public:
    static DecodeQueue& Shared() {
        static DecodeQueue* queue = new DecodeQueue();  // its threads run for the life of the process
        return *queue;
    }

    void Post(std::function<void()> job) {
        {
            // The lock ends before the notify, so the woken thread need not wait for it.
            std::lock_guard lock(_mutex);
            _jobs.push_back(std::move(job));
        }
        _changed.notify_one();
    }

private:
    DecodeQueue() {
        for (std::size_t i = 0; i < DecodeThreads; ++i) std::thread([this] { Run(); }).detach();
    }

    // Each worker holds the lock only to take a job, never while running it, so both can decode at
    // once. A job must not let an exception out, since one that leaves a thread ends the process.
    void Run() {
        pthread_setname_np(pthread_self(), "picture");
        std::unique_lock lock(_mutex);
        while (true) {
            // The predicate covers spurious wake-ups and jobs posted while no worker was waiting.
            _changed.wait(lock, [this] { return !_jobs.empty(); });
            auto job = std::move(_jobs.front());
            _jobs.pop_front();
            lock.unlock();
            job();
            lock.lock();
        }
    }

    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<std::function<void()>> _jobs;
};

Net::HttpClient& Client() {
    static Net::HttpClient* client = [] {
        auto* c = new Net::HttpClient();
        c->Timeout(std::chrono::seconds(30));
        c->MaxResponseContentBufferSize(Net::PictureResponseLimit);
        return c;
    }();
    return *client;
}

// Turns a failed request, a status other than success and undecodable bytes alike into a null
// image, so the finishing step has one failure form to handle.
QImage Decode(const Async::Task<std::shared_ptr<Net::HttpResponseMessage>>& response, std::uint64_t maxBytes) {
    try {
        const auto message = response.Get();
        if (!message || !message->IsSuccessStatusCode()) return {};
        return DecodePicture(message->Content()->Bytes(), maxBytes);
    } catch (...) {
        return {};
    }
}

}  // namespace

PictureCache& PictureCache::Shared() {
    static PictureCache* cache = new PictureCache();
    return *cache;
}

Async::Task<QImage> PictureCache::LoadAsync(std::string_view address) {
    if (auto cached = TryGet(address)) return Async::Task<QImage>::FromResult(*cached);

    // Only gives TryCreate an object to fill; the scheme test keeps this address from being
    // requested.
    Net::Uri uri("about:blank");
    if (!Net::Uri::TryCreate(address, Net::UriKind::Absolute, uri) || (uri.Scheme() != "http" && uri.Scheme() != "https")) {
        return Async::Task<QImage>::FromResult(QImage());
    }

    Async::TaskCompletionSource<QImage> source;
    {
        // Lookup and registration share one lock, so two callers with the same address cannot both
        // register a load.
        std::lock_guard lock(_mutex);
        if (auto loading = _loading.find(address); loading != _loading.end()) return loading->second;
        _loading.emplace(std::string(address), source.GetTask());
    }

    // The key is a copy because the caller's view may be gone when the response arrives.
    auto finish = [this, source, key = std::string(address)](QImage image) mutable {
        {
            std::lock_guard lock(_mutex);
            if (auto loading = _loading.find(key); loading != _loading.end()) _loading.erase(loading);
        }
        // Store takes the mutex itself, hence the closed scope above. It runs before the result is
        // set, so whoever waits on the task can find the picture in the cache.
        if (!image.isNull()) Store(key, image);
        source.TrySetResult(std::move(image));
    };

    try {
        auto response = Client().GetAsync(uri);
        // Never more than the cache holds, so that every picture shown is one the cache keeps.
        const std::uint64_t maxBytes = std::min<std::uint64_t>(MaxPictureBytes, Capacity());
        auto decode = [response, finish, maxBytes]() mutable {
            DecodeQueue::Shared().Post([response, finish, maxBytes]() mutable { finish(Decode(response, maxBytes)); });
        };
        // When the callback is not taken, it is run here; decoding still goes to the queue, not to
        // this thread.
        if (!response.SharedState()->OnCompleted(decode)) decode();
    } catch (...) {
        finish(QImage());
    }
    return source.GetTask();
}

std::optional<QImage> PictureCache::TryGet(std::string_view address) {
    std::lock_guard lock(_mutex);
    const auto found = _index.find(address);
    if (found == _index.end()) return std::nullopt;
    // Splicing moves the node without invalidating iterators, so the index stays right.
    _entries.splice(_entries.begin(), _entries, found->second);
    return found->second->image;
}

void PictureCache::Store(const std::string& address, const QImage& image) {
    std::lock_guard lock(_mutex);
    const auto bytes = static_cast<std::size_t>(image.sizeInBytes());
    // Checked again here because the capacity may have shrunk since the load began.
    if (bytes > _capacity) return;
    // A replaced picture gives back its bytes first, or they would be counted twice.
    if (auto found = _index.find(address); found != _index.end()) {
        _size -= static_cast<std::size_t>(found->second->image.sizeInBytes());
        _entries.erase(found->second);
        _index.erase(found);
    }
    _entries.push_front({address, image});
    _index.emplace(address, _entries.begin());
    _size += bytes;
    Trim();
}

// The caller must hold the mutex. With a capacity of 64 MiB, going from 60 to 76 drops entries
// from the back until at most 64 remain.
void PictureCache::Trim() {
    while (_size > _capacity && !_entries.empty()) {
        const Entry& last = _entries.back();
        _size -= static_cast<std::size_t>(last.image.sizeInBytes());
        // The index goes first, because the key is read from the entry that pop_back destroys.
        _index.erase(last.address);
        _entries.pop_back();
    }
}

std::size_t PictureCache::Capacity() const {
    std::lock_guard lock(_mutex);
    return _capacity;
}

void PictureCache::Capacity(std::size_t bytes) {
    std::lock_guard lock(_mutex);
    _capacity = bytes;
    Trim();
}

std::size_t PictureCache::SizeInBytes() const {
    std::lock_guard lock(_mutex);
    return _size;
}

std::size_t PictureCache::Count() const {
    std::lock_guard lock(_mutex);
    return _entries.size();
}

// Loads under way are left alone and still store their pictures when they end.
void PictureCache::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
    _index.clear();
    _size = 0;
}

}  // namespace Platform::Imaging
