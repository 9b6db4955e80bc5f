#pragma once

#include <string>

#include "servicedouble/Catalogue.h"

namespace ServiceDouble {

// The room's public web page. Its configuration is a flat script object literal (unquoted names,
// single-quoted texts) assigned to CONFIG, surrounded by other markup and scripts as a real page is.
std::string RoomPage(const Room& room);

// The address of the room's live stream, as its page gives it.
std::string StreamAddress(const Room& room);

}  // namespace ServiceDouble
