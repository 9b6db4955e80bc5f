#pragma once

// The service double the room and playback benchmarks run against: started, our transport pointed at it through
// the connect-to map, and the UI dispatcher bound to the calling thread.
#include <cstddef>
#include <string>
#include <vector>

#include "platform/async/Dispatcher.h"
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

}  // namespace Bench
