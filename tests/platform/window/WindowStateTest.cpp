/*
 * Checks that window state survives a round trip through its file and that reading copes with a
 * missing or damaged one. The fixture only names a folder unique to the process: Write or the test
 * itself creates it, and TearDown removes it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "platform/window/WindowState.h"

namespace {

using Platform::Windowing::WindowState;

class WindowStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The error code keeps a failed removal from throwing out of teardown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("quillora-window-state-test-" + std::to_string(::getpid()));
    // Two folders deep, and neither exists at the start, so Write has to create both.
    std::filesystem::path file = folder / "LocalState" / "window-state";
};

TEST_F(WindowStateTest, WhatIsWrittenIsReadBackInAFolderMadeForIt) {
    WindowState state;
    // The values set here differ from the defaults checked in the other test, so a field that was
    // not read back would show.
    state.x = 40;
    state.y = 30;
    state.width = 1000;
    state.height = 640;
    state.maximised = true;
    state.volume = 0.35;
    state.muted = true;
    state.Write(file);
    const auto read = WindowState::Read(file);
    EXPECT_EQ(read.x, 40);
    EXPECT_EQ(read.y, 30);
    EXPECT_EQ(read.width, 1000);
    EXPECT_EQ(read.height, 640);
    EXPECT_TRUE(read.maximised);
    EXPECT_DOUBLE_EQ(read.volume, 0.35);
    EXPECT_TRUE(read.muted);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new")) << "nothing left beside it";
}

TEST_F(WindowStateTest, AMissingFileOrDamagedLinesGiveTheDefaults) {
    const auto missing = WindowState::Read(file);
    EXPECT_EQ(missing.width, WindowState::DefaultWidth);
    EXPECT_EQ(missing.height, WindowState::DefaultHeight);
    EXPECT_EQ(missing.x, -1);
    std::filesystem::create_directories(file.parent_path());
    // In order: a value that is no number, a good line, a volume above the range, a key without a
    // value, bytes that are not valid UTF-8, and a number too large even for 64 bits.
    std::ofstream(file) << "width=wide\nheight=700\nvolume=7\nmuted\n\xFF\xFE\nx=99999999999999999999\n";
    const auto damaged = WindowState::Read(file);
    EXPECT_EQ(damaged.width, WindowState::DefaultWidth);
    EXPECT_EQ(damaged.height, 700) << "a good line among bad ones counts";
    EXPECT_DOUBLE_EQ(damaged.volume, 1.0) << "clamped to full";
    EXPECT_FALSE(damaged.muted);
    EXPECT_EQ(damaged.x, -1) << "out of range";
}

}  // namespace
