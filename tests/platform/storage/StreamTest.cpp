/*
 * Checks reading, writing, seeking, resizing and closing on random access streams, with the same
 * tests run on a file and on memory. StreamTest::Open picks the backing from the parameter, and
 * the helpers Text and Read turn strings into buffers and back. Reads and writes share one
 * position, so a test has to seek back before it can read what it wrote. Further tests cover
 * read-only streams, stream references and the length of a Buffer.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/core/Exceptions.h"
#include "platform/storage/FileIO.h"
#include "platform/storage/InMemoryRandomAccessStream.h"
#include "platform/storage/RandomAccessStreamReference.h"
#include "tests/support/StorageTest.h"

using namespace Platform;
using namespace Platform::Storage;
using namespace Platform::Storage::Streams;

namespace {

Buffer Text(const std::string& text) {
    return Buffer::FromBytes({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// Uses the length of the returned buffer and not `count`, so a read that meets the end gives a
// shorter string and one at the end gives "".
std::string Read(IRandomAccessStream& stream, std::uint32_t count, InputStreamOptions options = InputStreamOptions::None) {
    const Buffer buffer = stream.ReadAsync(Buffer(count), count, options).Get();
    return {reinterpret_cast<const char*>(buffer.Data()), buffer.Length()};
}

// The same behaviour from a file stream and from a memory stream.
struct StreamKind {
    const char* name;
    bool onFile;
};

class StreamTest : public StorageTest, public ::testing::WithParamInterface<StreamKind> {
protected:
    std::shared_ptr<IRandomAccessStream> Open() {
        if (!GetParam().onFile) return std::make_shared<InMemoryRandomAccessStream>();
        auto file = local->CreateFileAsync("stream.bin").Get();
        return file->OpenAsync(FileAccessMode::ReadWrite).Get();
    }
};

TEST_P(StreamTest, ReadsAndWritesAtThePosition) {
    auto stream = Open();
    EXPECT_TRUE(stream->CanRead());
    EXPECT_TRUE(stream->CanWrite());
    EXPECT_EQ(stream->WriteAsync(Text("hello world")).Get(), 11u);
    EXPECT_EQ(stream->Size(), 11u);
    EXPECT_EQ(stream->Position(), 11u);
    EXPECT_EQ(Read(*stream, 4), "");  // at the end
    // Writing 6 bytes at position 6 replaces "world" and adds one byte, so the size grows from 11
    // to 12 and not to 17.
    stream->Seek(6);
    EXPECT_EQ(stream->WriteAsync(Text("WORLD!")).Get(), 6u);
    EXPECT_EQ(stream->Size(), 12u);
    stream->Seek(0);
    EXPECT_EQ(Read(*stream, 5), "hello");
    EXPECT_EQ(stream->Position(), 5u);
    // Asks for far more than is left: 7 bytes come back and the position moves from 5 to 12, by
    // what was read and not by what was asked.
    EXPECT_EQ(Read(*stream, 100), " WORLD!");
    EXPECT_EQ(stream->Position(), 12u);
    EXPECT_TRUE(stream->FlushAsync().Get());
}

TEST_P(StreamTest, SizeCutsOrExtendsAndSeekPastTheEndExtendsOnWrite) {
    auto stream = Open();
    stream->WriteAsync(Text("abcdef")).Get();
    stream->Size(3);
    EXPECT_EQ(stream->Size(), 3u);
    stream->Seek(0);
    EXPECT_EQ(Read(*stream, 10), "abc");
    // Seeking past the end is allowed and does not change the size; a read there returns nothing.
    stream->Seek(5);
    EXPECT_EQ(Read(*stream, 10), "");
    stream->WriteAsync(Text("Z")).Get();
    stream->Seek(0);
    // The write at 5 leaves a gap after the 3 bytes kept, and bytes 3 and 4 read as zeros. The
    // explicit length 6 keeps those zeros in the expected string.
    EXPECT_EQ(Read(*stream, 10), std::string("abc\0\0Z", 6));
}

// Each write must get its place when it is called, not when it happens to run, or pieces would
// overlap or change order.
TEST_P(StreamTest, WritesStartedTogetherLandInCallOrder) {
    auto stream = Open();
    std::vector<Async::Task<std::uint32_t>> writes;
    std::string expected;
    for (int i = 0; i < 200; ++i) {
        const std::string piece = std::to_string(i) + ",";
        expected += piece;
        writes.push_back(stream->WriteAsync(Text(piece)));
    }
    for (auto& w : writes) w.Get();
    stream->Seek(0);
    // The 200 pieces come to 690 bytes (20 + 270 + 400), so one read of 10000 takes them all.
    EXPECT_EQ(Read(*stream, 10000), expected);
}

TEST_P(StreamTest, ACountBeyondTheBufferAndAClosedStreamAreErrors) {
    auto stream = Open();
    stream->WriteAsync(Text("data")).Get();
    stream->Seek(0);
    // The count is checked against the capacity of 2 before reading; it is an error and is not cut
    // down to fit.
    EXPECT_THROW(stream->ReadAsync(Buffer(2), 3, InputStreamOptions::None).Get(), ArgumentOutOfRangeException);
    stream->Close();
    // A second Close must do nothing, so that owners need not track whether the stream is already
    // closed.
    stream->Close();
    EXPECT_THROW(stream->Size(), ObjectDisposedException);
    EXPECT_THROW(stream->Seek(0), ObjectDisposedException);
    EXPECT_THROW(stream->ReadAsync(Buffer(2), 2, InputStreamOptions::None).Get(), ObjectDisposedException);
    EXPECT_THROW(stream->WriteAsync(Text("x")).Get(), ObjectDisposedException);
    EXPECT_THROW(stream->FlushAsync().Get(), ObjectDisposedException);
}

// The lambda turns the kind into the suffix of the test name, so a failure shows which backing
// broke.
INSTANTIATE_TEST_SUITE_P(Kinds, StreamTest, ::testing::Values(StreamKind{"File", true}, StreamKind{"Memory", false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(StorageTest, AStreamOpenedForReadingRefusesWrites) {
    auto file = local->CreateFileAsync("ro.txt").Get();
    FileIO::WriteTextAsync(*file, "content").Get();
    auto stream = file->OpenReadAsync().Get();
    EXPECT_FALSE(stream->CanWrite());
    EXPECT_THROW(stream->WriteAsync(Text("x")).Get(), UnauthorizedAccessException);
    // Setting the size changes the file as well, so it is refused just like a write.
    EXPECT_THROW(stream->Size(1), UnauthorizedAccessException);
    EXPECT_EQ(Read(*stream, 100), "content");
    EXPECT_EQ(ReadRaw(file->Path()), "content");
}

// A reference stands for the file and not for its content at one moment: the second stream starts
// at position 0 and sees the text written after the first was opened.
TEST_F(StorageTest, AStreamReferenceOpensTheFileAnewEachTime) {
    auto file = local->CreateFileAsync("ref.txt").Get();
    FileIO::WriteTextAsync(*file, "one").Get();
    auto reference = RandomAccessStreamReference::CreateFromFile(file);
    auto first = reference->OpenReadAsync().Get();
    EXPECT_EQ(Read(*first, 10), "one");
    FileIO::WriteTextAsync(*file, "two!").Get();
    auto second = reference->OpenReadAsync().Get();
    EXPECT_EQ(second->Position(), 0u);
    EXPECT_EQ(Read(*second, 10), "two!");
    // A null file is refused when the reference is made, not later when it is opened.
    EXPECT_THROW(RandomAccessStreamReference::CreateFromFile(nullptr), ArgumentNullException);
}

// The length is how much of the capacity is in use. It starts at 0, may reach 4, and stays at 4
// when 5 is refused.
TEST(Buffer, LengthStaysWithinTheCapacity) {
    Buffer buffer(4);
    EXPECT_EQ(buffer.Length(), 0u);
    buffer.Length(4);
    EXPECT_THROW(buffer.Length(5), ArgumentOutOfRangeException);
    EXPECT_EQ(buffer.ToVector().size(), 4u);
}

}  // namespace
