#pragma once

#include "platform/net/HttpMethod.h"

namespace Platform::Web::Http {

// Both stacks name methods alike.
using HttpMethod = Net::HttpMethod;

}  // namespace Platform::Web::Http
