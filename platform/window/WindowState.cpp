/*
 * Stores a window's place, size and sound settings as key=value lines. Read starts from the
 * defaults and overwrites just the values it can parse; Write emits the same keys, so a key added
 * to one must be added to the other.
 */
#include "platform/window/WindowState.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

namespace Platform::Windowing {

WindowState WindowState::Read(const std::filesystem::path& file) {
    WindowState state;
    std::ifstream in(file);
    // A file that cannot be opened ends this loop at once and leaves the defaults. For a repeated
    // key the last valid line wins.
    for (std::string line; std::getline(in, line);) {
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        const std::string value = line.substr(eq + 1);
        try {
            if (key == "x") state.x = std::stoi(value);
            else if (key == "y") state.y = std::stoi(value);
            else if (key == "width") state.width = std::stoi(value);
            else if (key == "height") state.height = std::stoi(value);
            else if (key == "maximised") state.maximised = value == "1";
            else if (key == "volume") {
                const double volume = std::stod(value);
                // stod also parses "nan", which clamp would pass through; a finite 1.7 becomes
                // 1.0.
                if (std::isfinite(volume)) state.volume = std::clamp(volume, 0.0, 1.0);
            } else if (key == "muted") state.muted = value == "1";
        } catch (const std::exception&) {
            // A damaged line keeps that value's default.
        }
    }
    return state;
}

void WindowState::Write(const std::filesystem::path& file) const {
    std::error_code ignored;
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ignored);
    const auto temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << "x=" << x << "\ny=" << y << "\nwidth=" << width << "\nheight=" << height << "\nmaximised=" << (maximised ? 1 : 0)
            << "\nvolume=" << volume << "\nmuted=" << (muted ? 1 : 0) << "\n";
        // Flushing brings out buffered write errors, such as a full disk, before the check below,
        // so the old file stays in place.
        out.flush();
        if (!out) {
            std::filesystem::remove(temporary, ignored);
            return;
        }
    }
    // The block above has closed the stream, so a complete file is moved.
    std::filesystem::rename(temporary, file, ignored);
}

}  // namespace Platform::Windowing
