#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "servicedouble/Server.h"

namespace ServiceDouble {

// The pictures that catalogue addresses name under "/cover/": small generated pictures, JPEG for ".jpg"
// and PNG for ".png", the same for the same name in every run.
bool IsCoverPath(std::string_view path);
// A 404 reply for a cover path whose name has no known picture kind.
ScriptedReply CoverPictureReply(std::string_view path);

// A PNG of a few KB whose header says 5000 x 5000 pixels, all of them grey: 25 MB once decoded.
const std::string& PictureBombPng();

}  // namespace ServiceDouble
