#pragma once

#include <string>
#include <vector>

#include "platform/net/Uri.h"

namespace Platform::Media::Playback::Detail {

// Whether the player may be given the address at all: an absolute http or https one. Anything else would reach
// the player's local files or its own protocols. Schemes are read lower-case.
bool IsPlayableScheme(const Net::Uri& uri);

// The address to hand the player's own network stack, which knows nothing of the process's connect-to map:
// the first entry "host:port:addr:port" that matches the address's host and port (an empty host or port
// matches any) puts its addr and port in their place (an empty one keeps the original). Relative addresses
// inside the stream then resolve against the mapped one, so playlists and segments go the same way.
// Without a match the address is returned as it was written. An address that is not an absolute http or https
// one with a host raises ArgumentException.
std::string ReachableAddress(const Net::Uri& uri, const std::vector<std::string>& connectTo);

}  // namespace Platform::Media::Playback::Detail
