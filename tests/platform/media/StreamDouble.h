#pragma once

// The shared service double's streams, for the media tests.

#include <gtest/gtest.h>

#include <string>

#include "platform/net/Uri.h"
#include "servicedouble/LiveStream.h"
#include "servicedouble/RoomPage.h"
#include "servicedouble/Server.h"
#include "tests/support/Await.h"
#include "tests/support/DoubleTest.h"

namespace MediaTest {

using TestSupport::Double;
using TestSupport::PumpFor;
using TestSupport::PumpUntil;

class StreamTest : public TestSupport::DoubleTest {
protected:
    static const ServiceDouble::Room& Room(std::size_t index = 0) {
        return Double().Data().Rooms(ServiceDouble::Listing::Showbiz).at(index);
    }
    // Where the room's page says its stream is: "http://quillora.test/hls/<veyl_id>/index.m3u8".
    static Platform::Net::Uri StreamUri(std::size_t room = 0) {
        return Platform::Net::Uri(ServiceDouble::StreamAddress(Room(room)));
    }
    // A path of the room's stream folder on the double.
    static std::string StreamPath(std::string_view name, std::size_t room = 0) {
        return "/hls/" + *Room(room).veyl_id + "/" + std::string(name);
    }

    std::size_t SegmentRequests() const {
        std::size_t count = 0;
        for (const auto& request : server.Requests()) count += request.path.ends_with(".ts") ? 1 : 0;
        return count;
    }
};

}  // namespace MediaTest
