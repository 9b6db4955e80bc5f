#pragma once

#include <filesystem>

namespace Platform::Windowing {

// The window's own state between runs, kept apart from the application's settings: its place, size and
// maximised state, and the players' volume. A missing or damaged file, or a damaged line, gives the defaults.
struct WindowState {
    static constexpr int DefaultWidth = 1280;
    static constexpr int DefaultHeight = 752;

    int x = -1;
    int y = -1;
    int width = DefaultWidth;
    int height = DefaultHeight;
    bool maximised = false;
    double volume = 1.0;
    bool muted = false;

    static WindowState Read(const std::filesystem::path& file);
    // Whole or not at all: written beside the file, then moved over it.
    void Write(const std::filesystem::path& file) const;
};

}  // namespace Platform::Windowing
