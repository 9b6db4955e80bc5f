/*
 * Gives storage tests a fresh data root, the local folder inside it, and raw file access that
 * bypasses the storage classes to prepare or check bytes on disk.
 */
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/async/Task.h"
#include "platform/storage/ApplicationData.h"
#include "tests/support/Await.h"

using TestSupport::Await;

// Each test gets a data root of its own under the system's temporary folder.
class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillora-storage-XXXXXX").string();
        // mkdtemp replaces the X's in place, so the pattern holds the real folder name afterwards.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // The root must be set before the local folder is asked for.
        Platform::Storage::ApplicationData::SetDataRoot(root);
        local = Platform::Storage::ApplicationData::Current()->LocalFolder();
    }
    void TearDown() override {
        Platform::Storage::ApplicationData::SetDataRoot({});
        // With an error code, a failed removal does not throw out of the teardown.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    static std::string ReadRaw(const std::filesystem::path& path) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void WriteRaw(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    std::filesystem::path root;
    std::shared_ptr<Platform::Storage::StorageFolder> local;
};
