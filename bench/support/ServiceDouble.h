#pragma once

// The service double the room and playback benchmarks run against: started, our transport pointed at it through
// the connect-to map, and the UI dispatcher bound to the calling thread.
#include <chrono>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
#include "platform/media/AdaptiveMediaSource.h"
#include "platform/media/MediaSource.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/LiveStream.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"

namespace Bench {

enum class Segments { NotNeeded, MadeFirst };

struct DoubleSetting {
    ServiceDouble::Server server;

    explicit DoubleSetting(Segments segments) {
        server.Start();
        Platform::Net::NetworkSettings::CaFile(server.CaFilePath());
        Platform::Net::NetworkSettings::ConnectTo(ConnectTo());
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
        if (segments == Segments::MadeFirst) ServiceDouble::LiveStream::Instance();  // before anything is timed
    }

    std::vector<std::string> ConnectTo() const { return {server.HttpsConnectTo(), server.HttpConnectTo()}; }

    // The listing's rooms in turn, round and round.
    const ServiceDouble::Room& Room(std::size_t i) const {
        const auto& rooms = server.Data().Rooms(ServiceDouble::Listing::Showbiz);
        return rooms[i % rooms.size()];
    }
};

// The player page's source for a stream address: the adaptive source over its manifest, read on the UI thread.
inline std::shared_ptr<Platform::Media::Core::MediaSource> ReadStreamSource(const Platform::Net::Uri& address) {
    using namespace Platform::Media::Streaming::Adaptive;
    auto task = AdaptiveMediaSource::CreateFromUriAsync(address);
    if (!Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(30))) {
        throw std::runtime_error("time-out reading the manifest");
    }
    const auto result = task.Get();
    if (result->Status() != AdaptiveMediaSourceCreationStatus::Success) {
        throw std::runtime_error("the stream's manifest could not be read");
    }
    return Platform::Media::Core::MediaSource::CreateFromAdaptiveMediaSource(result->MediaSource());
}

}  // namespace Bench
