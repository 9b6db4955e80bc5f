/*
 * Checks the helpers that read files and streams whole and look up storage items by name. Contents
 * come from Pattern, so an expected result can be rebuilt from its size alone. Two of the tests
 * load the storage worker pool with more items than it has workers, to show that no read waits
 * there for another item of the same pool; they watch for completion through the UI dispatcher,
 * bounded by a timeout. The look-up tests hold the opposite line to the read tests: a failed read
 * throws, a failed look-up gives null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/async/Dispatcher.h"
#include "platform/core/Exceptions.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/FileRandomAccessStream.h"
#include "platform/storage/InMemoryRandomAccessStream.h"
#include "platform/storage/StorageWorker.h"
#include "tests/support/Await.h"
#include "tests/support/StorageTest.h"
#include "utility/data/FileIOHelper.h"
#include "utility/data/StorageFileExtension.h"

using namespace Platform;
using namespace Platform::Storage;
using namespace Platform::Storage::Streams;
using Halvo::Utils::Data::FileIOHelper;
using Halvo::Utils::Data::StorageFileExtension;

namespace {

std::vector<std::uint8_t> Pattern(std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    // The bytes start 0, 221, 187: for i = 1, 7919 >> 3 is 989, which the cast cuts to 221.
    // Neighbouring bytes differ, so a byte dropped or read twice shows in a comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7919) >> 3);
    return bytes;
}

// Sizes around the reader's 16384-byte buffer, with the stream left at its start, middle or end.
struct StreamCase {
    std::size_t size;
    // Share of `size` at which the stream is left: 0 is its start, 1 its end.
    double positionFraction;
};

class ReadStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ReadStreamTest, YieldsTheWholeContentWhateverThePosition) {
    const auto bytes = Pattern(GetParam().size);
    auto stream = std::make_shared<InMemoryRandomAccessStream>();
    stream->WriteAsync(Buffer::FromBytes(bytes)).Get();
    // The cast drops the fraction: 16383 bytes at 0.5 seek to 8191. A read that began at the
    // current position would lose everything before it.
    stream->Seek(static_cast<std::uint64_t>(GetParam().size * GetParam().positionFraction));
    EXPECT_EQ(FileIOHelper::ReadStreamToByteArray(stream), bytes);
    EXPECT_NO_THROW(stream->Size());  // still open
}

// One byte below, exactly at and one byte above a full buffer test the loop's end condition;
// 200000 bytes make 12 full buffers and a rest of 3392.
INSTANTIATE_TEST_SUITE_P(Table, ReadStreamTest,
                         ::testing::Values(StreamCase{0, 0}, StreamCase{1, 1}, StreamCase{100, 1}, StreamCase{16383, 0.5},
                                           StreamCase{16384, 1}, StreamCase{16385, 0}, StreamCase{200000, 1}));

// Reports a length past the 32-bit signed range without holding the bytes.
class HugeStream : public InMemoryRandomAccessStream {
public:
    // 2147483648 is 2^31, one more than the largest signed 32-bit value. The stream itself is
    // empty, so an overflow can only stem from this reported length.
    std::uint64_t Size() const override { return 2147483648ull; }
};

TEST(ReadStream, ALengthPastTheSignedRangeOverflows) {
    EXPECT_THROW(FileIOHelper::ReadStreamToByteArray(std::make_shared<HugeStream>()), OverflowException);
    EXPECT_THROW(FileIOHelper::ReadStreamToByteArray(nullptr), ArgumentNullException);
}

class FileHelpersTest : public StorageTest {};

TEST_F(FileHelpersTest, ReadsAWholeFileToBytes) {
    auto file = local->CreateFileAsync("data.bin").Get();
    // Fills three buffers of 16384 bytes and leaves 848 for a fourth.
    const auto bytes = Pattern(50000);
    FileIO::WriteBytesAsync(*file, bytes).Get();
    EXPECT_EQ(Await(FileIOHelper::ReadFileToByteArrayAsync(file)), bytes);
    auto empty = local->CreateFileAsync("empty.bin").Get();
    EXPECT_TRUE(Await(FileIOHelper::ReadFileToByteArrayAsync(empty)).empty());
}

// Started off the UI thread, each read resumes on a storage worker; more of them than there are workers must
// all complete, so none may wait there for work of the same pool.
TEST_F(FileHelpersTest, ManyReadsInFlightOffTheUiThreadAllComplete) {
    constexpr int Count = 24;
    // Bound before the starting thread below exists, so that thread cannot count as the UI thread.
    Async::Dispatcher::UI().BindToCurrentThread();
    std::vector<std::shared_ptr<StorageFile>> files;
    for (int i = 0; i < Count; ++i) {
        files.push_back(local->CreateFileAsync("f" + std::to_string(i)).Get());
        // Sizes run from 20000 to 20023, so no two files are alike and a result handed to the
        // wrong read fails the final comparison.
        FileIO::WriteBytesAsync(*files.back(), Pattern(20000 + i)).Get();
    }
    // The workers are held busy while the reads start, so every read suspends and resumes on a worker.
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    // Each item blocks until `release` is set. One that gets its turn only after the notification
    // finds the predicate true and does not sleep.
    for (int i = 0; i < 16; ++i) {
        Detail::PostToPool([&] {
            std::unique_lock lock(mutex);
            released.wait(lock, [&] { return release; });
        });
    }
    std::vector<Async::Task<std::vector<std::uint8_t>>> reads;
    // The thread only starts the reads. Joining it at once leaves `reads` to the test thread alone
    // from here on.
    std::thread([&] {
        for (const auto& file : files) reads.push_back(FileIOHelper::ReadFileToByteArrayAsync(file));
    }).join();
    {
        // The flag changes under the mutex; otherwise a worker that had just tested it, but was
        // not yet asleep, could miss the notification.
        std::lock_guard lock(mutex);
        release = true;
    }
    released.notify_all();
    for (const auto& read : reads) TestSupport::WakeWhenDone(read);  // they end on the workers, posting nothing
    // The time limit turns a pool stuck on itself into a failed assertion instead of a hang.
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil(
        [&] { return std::all_of(reads.begin(), reads.end(), [](const auto& read) { return read.IsCompleted(); }); },
        std::chrono::seconds(20)));
    for (int i = 0; i < Count; ++i) EXPECT_EQ(reads[i].Get(), Pattern(20000 + i)) << i;
}

// The synchronous read, called on more storage workers at once than there are, waits for none of them.
TEST_F(FileHelpersTest, ReadingAStreamOnEveryStorageWorkerAtOnceCompletes) {
    constexpr int Count = 24;
    auto file = local->CreateFileAsync("shared.bin").Get();
    FileIO::WriteBytesAsync(*file, Pattern(40000)).Get();
    std::mutex mutex;
    int matched = 0;
    int done = 0;
    for (int i = 0; i < Count; ++i) {
        // The path is copied into each item, and each opens its own stream, so the items share no
        // read position.
        Detail::PostToPool([&, path = file->FullPath()] {
            bool same = false;
            try {
                const auto stream = FileRandomAccessStream::Open(path, FileAccessMode::Read);
                same = FileIOHelper::ReadStreamToByteArray(stream) == Pattern(40000);
            } catch (...) {
            }
            {
                std::lock_guard lock(mutex);
                matched += same ? 1 : 0;
                ++done;
            }
            // Called after the mutex is released, since the predicate it prompts RunUntil to test
            // again takes the same mutex.
            Async::Dispatcher::UI().Wake();
        });
    }
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil(
        [&] {
            std::lock_guard lock(mutex);
            return done == Count;
        },
        std::chrono::seconds(20)));
    EXPECT_EQ(matched, Count);
}

TEST_F(FileHelpersTest, OpensAFileAsAnOpenStreamOverItsContent) {
    auto file = local->CreateFileAsync("data.txt").Get();
    FileIO::WriteTextAsync(*file, "content").Get();
    auto stream = Await(FileIOHelper::ReadFileToIRandomStreamAsync(file));
    EXPECT_EQ(stream->Size(), 7u);
    EXPECT_EQ(FileIOHelper::ReadStreamToByteArray(stream), (std::vector<std::uint8_t>{'c', 'o', 'n', 't', 'e', 'n', 't'}));
    stream->Close();
}

TEST_F(FileHelpersTest, AFileThatCannotBeOpenedFailsTheOperation) {
    auto file = local->CreateFileAsync("gone").Get();
    // The StorageFile object outlives the file, so the calls below fail only when they try to open
    // it.
    file->DeleteAsync().Get();
    EXPECT_THROW(Await(FileIOHelper::ReadFileToByteArrayAsync(file)), FileNotFoundException);
    EXPECT_THROW(Await(FileIOHelper::ReadFileToIRandomStreamAsync(file)), FileNotFoundException);
    EXPECT_THROW(Await(FileIOHelper::ReadFileToByteArrayAsync(nullptr)), ArgumentNullException);
}

TEST_F(FileHelpersTest, TryGetFindsWhatIsThere) {
    local->CreateFileAsync("error.log").Get();
    local->CreateFolderAsync("temp").Get();
    auto file = Await(StorageFileExtension::TryGetFileAsync(local, "error.log"));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Name(), "error.log");
    auto folder = Await(StorageFileExtension::TryGetFolderAsync(local, "temp"));
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->Name(), "temp");
}

// Every failure of the look-up yields nothing and raises nothing.
struct MissCase {
    // Test name for this row, kept apart from `itemName` because GoogleTest accepts neither an
    // empty name nor one with dots or slashes.
    const char* name;
    std::string itemName;
};

class TryGetMissTest : public StorageTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(TryGetMissTest, YieldsNothing) {
    local->CreateFileAsync("a-file").Get();
    local->CreateFolderAsync("a-folder").Get();
    const std::string& name = GetParam().itemName;
    // Both start out non-null, so the nulls checked at the end must have come from the look-ups.
    std::shared_ptr<StorageFile> file = std::make_shared<StorageFile>("sentinel");
    std::shared_ptr<StorageFolder> folder = std::make_shared<StorageFolder>("sentinel");
    ASSERT_NO_THROW(file = Await(StorageFileExtension::TryGetFileAsync(local, name)));
    // For the row `a-folder` the file look-up asks for a folder, and this one asks for `a-file`,
    // so each meets an item of the wrong kind. The other rows use the same name for both.
    ASSERT_NO_THROW(folder = Await(StorageFileExtension::TryGetFolderAsync(local, name == "a-folder" ? "a-file" : name)));
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(folder, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, TryGetMissTest,
                         ::testing::Values(MissCase{"Missing", "nothing-here"}, MissCase{"Empty", ""}, MissCase{"Parent", ".."},
                                           MissCase{"Separator", "../LocalState"}, MissCase{"OtherKind", "a-folder"}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(FileHelpersTest, TryGetInAFolderThatIsGoneOrAbsentYieldsNothing) {
    auto temp = local->CreateFolderAsync("temp").Get();
    temp->DeleteAsync().Get();
    // `temp` still refers to the deleted folder; here the parent is missing, not just the item.
    EXPECT_EQ(Await(StorageFileExtension::TryGetFileAsync(temp, "x")), nullptr);
    EXPECT_EQ(Await(StorageFileExtension::TryGetFolderAsync(temp, "x")), nullptr);
    EXPECT_EQ(Await(StorageFileExtension::TryGetFileAsync(nullptr, "x")), nullptr);
}

}  // namespace
