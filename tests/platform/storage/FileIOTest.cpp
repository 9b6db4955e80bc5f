/*
 * Writes, appends and reads text and bytes through FileIO on a real file that the fixture creates
 * in the local folder. Where it matters, the raw helpers read or write the file without FileIO, so
 * that a mistake made alike in both directions cannot hide. Get waits for an operation and brings
 * out its exception. Two tests go beyond single calls: one lets many appends overlap, the other
 * awaits a read and runs the UI dispatcher until it resumes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"
#include "platform/storage/FileIO.h"
#include "tests/support/StorageTest.h"

using namespace Platform;
using namespace Platform::Storage;

namespace {

class FileIOTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // The base set-up has to come first, because it prepares the folder in which this file is
        // created.
        file = local->CreateFileAsync("text.txt").Get();
    }
    std::shared_ptr<StorageFile> file;
};

TEST_F(FileIOTest, WriteReplacesAppendAddsAndReadGivesTheTextBack) {
    FileIO::WriteTextAsync(*file, "first line\r\nzweite Zeile: ÄÖÜ 日本 🎉").Get();
    EXPECT_EQ(FileIO::ReadTextAsync(*file).Get(), "first line\r\nzweite Zeile: ÄÖÜ 日本 🎉");
    FileIO::WriteTextAsync(*file, "short").Get();
    // Reading exactly "short" shows that nothing of the longer text before it is left behind.
    EXPECT_EQ(ReadRaw(file->Path()), "short");
    FileIO::AppendTextAsync(*file, "\r\nabc").Get();
    FileIO::AppendTextAsync(*file, "").Get();
    EXPECT_EQ(FileIO::ReadTextAsync(*file, UnicodeEncoding::Utf8).Get(), "short\r\nabc");
    FileIO::WriteTextAsync(*file, "").Get();
    EXPECT_EQ(ReadRaw(file->Path()), "");
}

TEST_F(FileIOTest, AByteOrderMarkIsSkippedAndMalformedTextIsAnError) {
    WriteRaw(file->Path(), "\xEF\xBB\xBFwith mark");
    EXPECT_EQ(FileIO::ReadTextAsync(*file).Get(), "with mark");
    // The byte C3 must be followed by one from 80 to BF, and 28 is not. The later C0 AF is a
    // two-byte form of "/", which UTF-8 forbids because one byte is enough.
    WriteRaw(file->Path(), "bad \xC3\x28 bytes");
    EXPECT_THROW(FileIO::ReadTextAsync(*file).Get(), Exception);
    WriteRaw(file->Path(), "overlong \xC0\xAF");
    EXPECT_THROW(FileIO::ReadTextAsync(*file).Get(), Exception);
}

TEST_F(FileIOTest, MalformedTextIsRefusedAndTheFileKeepsItsContent) {
    FileIO::WriteTextAsync(*file, "kept").Get();
    // ED A0 80 would encode the surrogate D800, which UTF-8 does not allow. Text must be checked
    // before the file is cut to zero length, or "kept" would be lost.
    EXPECT_THROW(FileIO::WriteTextAsync(*file, "cut \xED\xA0\x80 surrogate").Get(), ArgumentException);
    EXPECT_THROW(FileIO::AppendTextAsync(*file, "\xFF").Get(), ArgumentException);
    EXPECT_EQ(ReadRaw(file->Path()), "kept");
}

TEST_F(FileIOTest, BytesRoundTripIncludingZeros) {
    std::vector<std::uint8_t> bytes(70000);
    // As 31 is odd, the low byte of i * 31 runs through all 256 values before it repeats, zero
    // included.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31);
    FileIO::WriteBytesAsync(*file, bytes).Get();
    EXPECT_EQ(FileIO::ReadBufferAsync(*file).Get().ToVector(), bytes);
    // Zeros at both ends show that the length is carried along and not found by looking for a
    // terminator.
    FileIO::WriteBufferAsync(*file, Streams::Buffer::FromBytes(std::vector<std::uint8_t>{0, 1, 0})).Get();
    const auto buffer = FileIO::ReadBufferAsync(*file).Get();
    EXPECT_EQ(buffer.Length(), 3u);
    EXPECT_EQ(buffer.ToVector(), (std::vector<std::uint8_t>{0, 1, 0}));
}

TEST_F(FileIOTest, EveryOperationOnAMissingFileFailsWithoutCreatingIt) {
    // The object is built from a path alone, so it can name a file that does not exist.
    const StorageFile missing((root / "LocalState" / "missing.txt").string());
    EXPECT_THROW(FileIO::ReadTextAsync(missing).Get(), FileNotFoundException);
    EXPECT_THROW(FileIO::WriteTextAsync(missing, "x").Get(), FileNotFoundException);
    EXPECT_THROW(FileIO::AppendTextAsync(missing, "x").Get(), FileNotFoundException);
    EXPECT_THROW(FileIO::ReadBufferAsync(missing).Get(), FileNotFoundException);
    EXPECT_THROW(FileIO::WriteBytesAsync(missing, {1}).Get(), FileNotFoundException);
    EXPECT_FALSE(std::filesystem::exists(missing.FullPath()));
}

TEST_F(FileIOTest, AppendsStartedTogetherNeverMixTheirTexts) {
    constexpr int Count = 48;
    std::vector<std::string> records;
    // Record 7 reads "<7", then 200000 times 'h', then ">". The letters never include '>', so the
    // next one found always closes a record.
    for (int i = 0; i < Count; ++i) records.push_back("<" + std::to_string(i) + std::string(200'000, char('a' + i % 26)) + ">");
    std::vector<Async::Task<void>> tasks;
    // All tasks are gathered before the first wait, so that the appends can overlap.
    for (const auto& r : records) tasks.push_back(FileIO::AppendTextAsync(*file, r));
    for (auto& t : tasks) t.Get();

    const std::string content = ReadRaw(file->Path());
    std::size_t total = 0;
    for (const auto& r : records) total += r.size();
    ASSERT_EQ(content.size(), total);
    std::size_t pos = 0;
    std::vector<bool> seen(Count, false);
    while (pos < content.size()) {
        const auto close = content.find('>', pos);
        ASSERT_NE(close, std::string::npos);
        const std::string piece = content.substr(pos, close + 1 - pos);
        // stoi stops at the first letter, which leaves just the record number. Records may arrive
        // in any order; the equal total size and the seen flags together prove that each is there
        // exactly once.
        const int index = std::stoi(piece.substr(1));
        ASSERT_EQ(piece, records[index]) << "record " << index << " was interleaved";
        seen[index] = true;
        pos = close + 1;
    }
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](bool s) { return s; }));
}

// The shared pointer is taken by value so that the coroutine keeps the file alive while suspended;
// the target of text must be kept alive by the caller.
Async::Task<std::thread::id> ReadOnResume(std::shared_ptr<StorageFile> file, std::string* text) {
    *text = co_await FileIO::ReadTextAsync(*file);
    co_return std::this_thread::get_id();
}

TEST_F(FileIOTest, AnAwaitingCoroutineResumesOnTheUIDispatcher) {
    FileIO::WriteTextAsync(*file, "payload").Get();
    auto& ui = Async::Dispatcher::UI();
    ui.BindToCurrentThread();
    std::string text;
    auto task = ReadOnResume(file, &text);
    // The coroutine resumes through the dispatcher's queue, so this thread has to run that queue
    // until the task is done. The ten seconds turn a lost resumption into a failure instead of a
    // hang.
    ASSERT_TRUE(ui.RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(10)));
    EXPECT_EQ(task.Get(), std::this_thread::get_id());
    EXPECT_EQ(text, "payload");
}

}  // namespace
