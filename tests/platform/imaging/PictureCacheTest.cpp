/*
 * Follows a cover from its address to its pixels: fetched from the test server, decoded within
 * size bounds, kept in a cache up to a byte capacity, and shown through a picture object that
 * reports changes on the UI dispatcher. The fixture gives each test a fresh cache and counts
 * requests at the server, so a test can tell a kept picture from a second fetch. The tests of
 * bounds and formats call the decoder directly, without server or cache. Replies and faults must
 * be set on the server before the load that should meet them.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/imaging/PictureCache.h"
#include "platform/imaging/PictureDecoder.h"
#include "platform/imaging/RemotePicture.h"
#include "platform/net/NetworkSettings.h"
#include "servicedouble/CoverPicture.h"
#include "servicedouble/Server.h"
#include "tests/support/DoubleTest.h"

#include <sys/mman.h>
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

using namespace Platform;
using namespace Platform::Imaging;

namespace {

// Nothing here opens a window; Qt must not look for a display either.
const bool offscreen = [] { return setenv("QT_QPA_PLATFORM", "offscreen", 1) == 0; }();

const std::string Host = "http://" + std::string(ServiceDouble::HostName);
// 64 x 36 pixels at 4 bytes each make 9216 bytes; the eviction test sets its capacities in
// multiples of this.
constexpr std::size_t PictureBytes = 64 * 36 * 4;  // one decoded cover

using TestSupport::Await;

// GoogleTest builds a new fixture object for each test, so kept pictures do not carry over. The
// cache is a member of this derived class and is therefore destroyed before the base class with
// its server.
class PictureCacheTest : public TestSupport::DoubleTest {
protected:
    void SetUp() override {
        // The variable is set during static initialisation, so a failed setenv stops the test
        // here, before its body can make Qt look for a display.
        ASSERT_TRUE(offscreen);
        DoubleTest::SetUp();
        // The user agent is set on the class, not on the cache, so it would outlast this test if
        // TearDown did not clear it again.
        Net::NetworkSettings::DefaultUserAgent("QuilloraTest/1.0 (pictures)");
    }
    void TearDown() override {
        DoubleTest::TearDown();
        Net::NetworkSettings::DefaultUserAgent(std::nullopt);
    }

    std::size_t RequestsFor(const std::string& path) const {
        std::size_t count = 0;
        // Paths must match exactly. Requests that ended in an error count too, so the sum shows
        // how often the server was really asked.
        for (const auto& request : server.Requests()) count += request.path == path ? 1 : 0;
        return count;
    }

    PictureCache cache;
};

// Each load is awaited before the next starts, and exactly two requests must arrive for two
// pictures, which rules out retries and probing requests. The user agent is checked on both.
TEST_F(PictureCacheTest, DecodesJpegAndPngCoversFetchedWithTheDefaultUserAgent) {
    for (const std::string path : {"/cover/7.jpg", "/cover/7_frame.png"}) {
        const QImage image = Await(cache.LoadAsync(Host + path));
        ASSERT_FALSE(image.isNull()) << path;
        EXPECT_EQ(image.width(), 64);
        EXPECT_EQ(image.height(), 36);
    }
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_EQ(request.Header("User-Agent"), "QuilloraTest/1.0 (pictures)");
}

TEST_F(PictureCacheTest, AKeptOrLoadingPictureIsNotFetchedAgain) {
    const std::string address = Host + "/cover/8.jpg";
    auto first = cache.LoadAsync(address);
    // The second load begins before anything has awaited the first, so it must join the running
    // fetch; the single request counted at the end proves that it did.
    auto second = cache.LoadAsync(address);  // while the first is on its way
    EXPECT_FALSE(Await(first).isNull());
    EXPECT_FALSE(Await(second).isNull());
    auto third = cache.LoadAsync(address);
    // A kept picture comes back as an already completed operation, so the caller has no wait at
    // all.
    EXPECT_TRUE(third.IsCompleted());
    EXPECT_EQ(Await(third), Await(first));
    EXPECT_EQ(RequestsFor("/cover/8.jpg"), 1u);
}

// One row of the failure table. The name becomes the test's suffix, so it may hold only letters,
// digits and underscores. The flag separates failures the server sees from those that end before a
// request reaches it.
struct FailureCase {
    const char* name;
    const char* address;
    bool reachesServer;
};

class PictureFailureTest : public PictureCacheTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PictureFailureTest, GivesNoPictureAndKeepsNothing) {
    // Status and content type both claim a JPEG, so the load can fail only at decoding. The reply
    // matters to the "not_a_picture" row alone; the other rows ask for different addresses.
    server.SetReply("/cover/text.jpg", {200, "image/jpeg", "these bytes are no picture"});
    const std::string address = GetParam().address;
    EXPECT_TRUE(Await(cache.LoadAsync(address)).isNull());
    EXPECT_EQ(cache.Count(), 0u);
    // Both sides are booleans: the server saw something exactly when the row says it should.
    EXPECT_EQ(!server.Requests().empty(), GetParam().reachesServer);
    // Failures are not kept: a second load asks again.
    EXPECT_TRUE(Await(cache.LoadAsync(address)).isNull());
    EXPECT_EQ(server.Requests().size(), GetParam().reachesServer ? 2u : 0u);
}

// The first two rows fail on the reply, a missing picture and undecodable bytes, so their two
// loads make two requests. The others make none: a host under the reserved .invalid domain does
// not resolve, and a relative path, an empty text and an ftp address yield no HTTP request to this
// server.
INSTANTIATE_TEST_SUITE_P(Table, PictureFailureTest,
                         ::testing::Values(FailureCase{"not_found", "http://quillora.test/cover/none.gif", true},
                                           FailureCase{"not_a_picture", "http://quillora.test/cover/text.jpg", true},
                                           FailureCase{"unreachable_host", "http://unreachable.invalid/cover/1.jpg", false},
                                           FailureCase{"not_an_address", "cover/1.jpg", false}, FailureCase{"empty", "", false},
                                           FailureCase{"other_scheme", "ftp://quillora.test/cover/1.jpg", false}),
                         [](const ::testing::TestParamInfo<FailureCase>& c) { return std::string(c.param.name); });

TEST_F(PictureCacheTest, TheLeastRecentlyUsedPictureGoesWhenTheCapacityIsReached) {
    // Room for exactly two covers, 18432 bytes, so the third load has to push one out.
    cache.Capacity(2 * PictureBytes);
    const auto a = Host + "/cover/1.jpg", b = Host + "/cover/2.jpg", c = Host + "/cover/3.jpg";
    Await(cache.LoadAsync(a));
    Await(cache.LoadAsync(b));
    // The lookup itself renews the use of a. Without it a would be the oldest, and loading c would
    // drop a instead of b.
    ASSERT_TRUE(cache.TryGet(a).has_value());  // a is now used more recently than b
    Await(cache.LoadAsync(c));
    EXPECT_EQ(cache.Count(), 2u);
    EXPECT_EQ(cache.SizeInBytes(), 2 * PictureBytes);
    EXPECT_TRUE(cache.TryGet(a).has_value());
    EXPECT_FALSE(cache.TryGet(b).has_value());
    // This lookup also matters for the next step: the one for a above made a the most recent, and
    // asking for c last puts c ahead again.
    EXPECT_TRUE(cache.TryGet(c).has_value());

    // Lowering the capacity evicts at once, without waiting for another load. With room for 9216
    // bytes a goes and c stays.
    cache.Capacity(PictureBytes);
    EXPECT_EQ(cache.Count(), 1u);
    EXPECT_TRUE(cache.TryGet(c).has_value());
}

TEST_F(PictureCacheTest, ARemotePictureOpensOnTheUiThreadAndARecycledOneAtOnce) {
    const std::string address = Host + "/cover/11.jpg";
    auto picture = RemotePicture::FromAddress(address, cache);
    EXPECT_EQ(picture->State(), PictureState::Loading);
    EXPECT_TRUE(picture->Image().isNull());
    int changes = 0;
    // The handler is added after the load has started and still sees the change, because changes
    // are delivered through the UI dispatcher, which this thread runs in RunUntil below.
    picture->Changed([&](const RemotePicture& sender) {
        EXPECT_TRUE(Async::Dispatcher::UI().HasThreadAccess());
        EXPECT_EQ(&sender, picture.get());
        ++changes;
    });
    // The 20 seconds are an upper bound: a change that never comes fails the test instead of
    // hanging it.
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changes > 0; }, std::chrono::seconds(20)));
    EXPECT_EQ(picture->State(), PictureState::Opened);
    EXPECT_EQ(picture->Image().width(), 64);

    auto recycled = RemotePicture::FromAddress(address, cache);
    // No dispatcher run comes between creation and this check, so the kept picture must be there
    // from the start.
    EXPECT_EQ(recycled->State(), PictureState::Opened);
    EXPECT_EQ(RequestsFor("/cover/11.jpg"), 1u);
}

TEST_F(PictureCacheTest, ARemotePictureWhoseFetchFailsShowsNothing) {
    auto picture = RemotePicture::FromAddress(Host + "/cover/missing.bmp", cache);
    bool changed = false;
    // A failed fetch raises the same change as a successful one, so a listener has to look at the
    // state to tell them apart.
    picture->Changed([&](const RemotePicture&) { changed = true; });
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changed; }, std::chrono::seconds(20)));
    EXPECT_EQ(picture->State(), PictureState::Failed);
    EXPECT_TRUE(picture->Image().isNull());

    auto malformed = RemotePicture::FromAddress("::not an address::", cache);
    // A text that is no address fails at creation, without a change to wait for.
    EXPECT_EQ(malformed->State(), PictureState::Failed);
}

// Encodes in memory and copies by length, since the bytes may contain zeros. A failed save is
// recorded with EXPECT because the ASSERT macros cannot be used in a function that returns a
// value.
std::string Encode(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One byte a pixel keeps even the 6000 x 3000 source at 18 MB, and the even grey compresses well.
// The decoder's result still takes 4 bytes a pixel.
QImage Grey(int width, int height) {
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(128);
    return image;
}

// The double's bomb is what it claims: small, and a whole 5000 x 5000 picture.
TEST(PictureBomb, IsSmallAndDecodesToFiveThousandSquare) {
    const std::string& png = ServiceDouble::PictureBombPng();
    EXPECT_LT(png.size(), 200'000u);
    QByteArray bytes(png.data(), static_cast<qsizetype>(png.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size comes from the header, before any pixels are decoded; the read below then shows
    // that the data behind it is complete.
    EXPECT_EQ(reader.size(), QSize(5000, 5000));
    const QImage image = reader.read();
    EXPECT_EQ(image.size(), QSize(5000, 5000));
}

// What each kind of picture decodes to within the bounds.
struct DecodeCase {
    const char* name;
    // A plain function pointer, so the large sources are encoded when their test runs and not
    // while the table is being registered.
    std::string (*bytes)();
    QSize expected;  // empty: refused
};

class DecodeBoundTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeBoundTest, DecodesWithinTheBoundOrRefuses) {
    const QImage image = DecodePicture(GetParam().bytes(), PictureCache::MaxPictureBytes);
    // QSize() is -1 x -1 and counts as empty, so those rows expect a null image and skip the
    // checks of size and format.
    if (GetParam().expected.isEmpty()) {
        EXPECT_TRUE(image.isNull());
        return;
    }
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), GetParam().expected);
    EXPECT_LE(static_cast<std::size_t>(image.sizeInBytes()), PictureCache::MaxPictureBytes);
    EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
}

// Two bounds meet here. 2048 x 2048 x 4 is 16,777,216 bytes and passes unscaled; 3000 x 1500 x 4
// is 18,000,000 and shrinks to 2896 x 1448, which is 16,773,632. The banner needs only 3,200,000
// bytes but is too wide: 8000 becomes 4096, and 100 x 4096 / 8000 gives 51. The 33 bytes of
// "HeaderOnly" are the PNG signature (8) and the IHDR chunk (25), so a size is announced with no
// pixels behind it.
INSTANTIATE_TEST_SUITE_P(
    Table, DecodeBoundTest,
    ::testing::Values(DecodeCase{"Cover", [] { return Encode(Grey(64, 36), "PNG"); }, QSize(64, 36)},
                      DecodeCase{"PngBomb", [] { return ServiceDouble::PictureBombPng(); }, QSize()},
                      // Scaled while decoding: never decoded whole.
                      DecodeCase{"LargeJpeg", [] { return Encode(Grey(6000, 3000), "JPEG"); }, QSize(2896, 1448)},
                      DecodeCase{"WideBanner", [] { return Encode(Grey(8000, 100), "PNG"); }, QSize(4096, 51)},
                      DecodeCase{"JustUnderTheSideBound", [] { return Encode(Grey(2048, 2048), "PNG"); }, QSize(2048, 2048)},
                      DecodeCase{"OverTheByteBound", [] { return Encode(Grey(3000, 1500), "PNG"); }, QSize(2896, 1448)},
                      DecodeCase{"HeaderOnly", [] { return ServiceDouble::PictureBombPng().substr(0, 33); }, QSize()},
                      DecodeCase{"NoPicture", [] { return std::string("these bytes are no picture"); }, QSize()},
                      DecodeCase{"Webp", [] { return Encode(Grey(40, 30), "WEBP"); }, QSize(40, 30)},
                      // Named by no first bytes the decoder knows: found by looking, as before.
                      DecodeCase{"Bmp", [] { return Encode(Grey(40, 30), "BMP"); }, QSize(40, 30)},
                      DecodeCase{"JpegCutShort", [] { return Encode(Grey(64, 36), "JPEG").substr(0, 40); }, QSize()}),
    [](const auto& param) { return std::string(param.param.name); });

std::string ReadPicture(const char* name) {
    // Binary mode and stream-buffer iterators keep the bytes as they are. A file that cannot be
    // opened gives an empty string, which the caller reports as not decoded.
    std::ifstream file(std::string(QUILLORA_SOURCE_DIR "/tests/platform/imaging/pictures/") + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// In a process of its own: pictures whose first bytes name their format are read by that format's reader alone,
// with no other image plug-in (nor its libraries) loaded to be asked. The pictures were made by another
// process: Qt's writer loads every plug-in.
TEST(DecodePictureTest, AKnownFormatLoadsOnlyItsOwnReader) {
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // the plug-ins that earlier tests had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code and leaves by _Exit, so no static destructors run.
    // The JPEG and WebP plug-ins must be mapped: without that check, finding none of the others
    // would prove little. PNG has no entry because Qt reads it without a plug-in.
    EXPECT_EXIT(
        {
            bool decoded = true;
            for (const char* name : {"cover.jpg", "cover.png", "cover.webp"}) {
                const QImage image = DecodePicture(ReadPicture(name), PictureCache::MaxPictureBytes);
                if (image.size() != QSize(40, 30)) {
                    std::fprintf(stderr, "%s did not decode\n", name);
                    decoded = false;
                }
            }
            std::ifstream maps("/proc/self/maps");
            const std::string mapped((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
            bool ownOnly = mapped.find("/libqjpeg.so") != std::string::npos && mapped.find("/libqwebp.so") != std::string::npos;
            for (const char* other : {"/libqtiff.so", "/libqmng.so", "/libqicns.so", "/libqtga.so", "/libqgif.so"}) {
                // /proc/self/maps gives the path of each mapped file; the leading slash in the
                // names ties the match to the start of a file name.
                if (mapped.find(other) != std::string::npos) {
                    std::fprintf(stderr, "%s is mapped\n", other);
                    ownOnly = false;
                }
            }
            std::_Exit(decoded && ownOnly ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A body past the picture byte limit is refused before anything reads it; its length never passes through
// an int (2.5 GiB of address space, never touched past the first bytes).
TEST(DecodePictureTest, RefusesABodyPastTheByteLimitWithoutReadingIt) {
    // 2.5 GiB is 2,684,354,560, above the largest 32-bit int, 2,147,483,647, so a length squeezed
    // into an int would turn negative and could slip under a limit.
    constexpr std::size_t Huge = (5ull << 30) / 2;
    void* memory = ::mmap(nullptr, Huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);
    const std::string& png = ServiceDouble::PictureBombPng();
    std::memcpy(memory, png.data(), png.size());
    // The second size is one byte past the limit, so the bound is tested at its edge and not just
    // far beyond it.
    for (const std::size_t size : {Huge, PictureLimits::MaxBodyBytes + 1}) {
        EXPECT_TRUE(DecodePicture(std::string_view(static_cast<const char*>(memory), size), 1u << 30).isNull()) << size;
    }
    ::munmap(memory, Huge);
    const std::string cover = Encode(Grey(64, 36), "PNG");
    // Zero bytes after the end of the PNG do not disturb decoding, so the cover can be padded to
    // exactly the limit, which is still accepted. One byte more is refused, and the length is the
    // only thing that changed.
    std::string padded = cover + std::string(PictureLimits::MaxBodyBytes - cover.size(), '\0');
    EXPECT_FALSE(DecodePicture(padded, 1u << 30).isNull());
    padded += '\0';
    EXPECT_TRUE(DecodePicture(padded, 1u << 30).isNull());
}

TEST_F(PictureCacheTest, APictureBombAsEveryCoverGivesNoPictureAndKeepsNothing) {
    for (int i = 0; i < 6; ++i) {
        const std::string path = "/cover/bomb-" + std::to_string(i) + ".png";
        // Each bomb has its own path, so every round is a fresh load with its own fault.
        server.SetFault(path, {.body = ServiceDouble::BodyFault::PictureBomb});
        EXPECT_TRUE(Await(cache.LoadAsync(Host + path)).isNull()) << path;
    }
    EXPECT_EQ(cache.Count(), 0u);
    EXPECT_EQ(cache.SizeInBytes(), 0u);
}

// The transfer stops at the picture byte limit; what arrived is no picture.
TEST_F(PictureCacheTest, AHugeOrEndlessPictureBodyGivesNoPicture) {
    // Both rounds use the same address, which works because a failed load is not kept. For the
    // endless body, Await returning at all shows that the transfer was cut off.
    for (const auto body : {ServiceDouble::BodyFault::Huge, ServiceDouble::BodyFault::Endless}) {
        server.SetFault("/cover/31.jpg", {.body = body});
        EXPECT_TRUE(Await(cache.LoadAsync(Host + "/cover/31.jpg")).isNull());
    }
    EXPECT_EQ(cache.Count(), 0u);
}

TEST_F(PictureCacheTest, APictureIsScaledToFitTheCapacity) {
    server.SetReply("/cover/big.png", {200, "image/png", Encode(Grey(400, 200), "PNG")});
    // The source needs 400 x 200 x 4 = 320,000 bytes and the capacity is 20,000. A quarter of each
    // side gives 100 x 50 x 4 = 20,000, an exact fit, so the picture is kept.
    cache.Capacity(100 * 50 * 4);
    const QImage image = Await(cache.LoadAsync(Host + "/cover/big.png"));
    EXPECT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(cache.Count(), 1u);
}

// Every picture of one address shows the cache's one decode; once the cache lets go of it, no picture holds
// it, and the next ask fetches it back.
TEST_F(PictureCacheTest, PicturesShareTheCachedDecodeAndKeepNoCopy) {
    const std::string address = Host + "/cover/21.jpg";
    auto first = RemotePicture::FromAddress(address, cache);
    int changes = 0;
    first->Changed([&](const RemotePicture&) { ++changes; });
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changes == 1; }, std::chrono::seconds(20)));
    auto second = RemotePicture::FromAddress(address, cache);
    ASSERT_EQ(second->State(), PictureState::Opened);
    // Equal pointers mean one shared pixel buffer. constBits is needed here, since bits() would
    // detach the QImage and make a copy.
    EXPECT_EQ(first->Image().constBits(), cache.TryGet(address)->constBits());
    EXPECT_EQ(second->Image().constBits(), cache.TryGet(address)->constBits());

    cache.Clear();
    // The image is gone at once, but the state stays Opened, so a listener cannot take Opened to
    // mean that pixels are present.
    EXPECT_TRUE(first->Image().isNull());
    EXPECT_EQ(first->State(), PictureState::Opened);
    EXPECT_EQ(first->PixelSize(), QSize(64, 36));  // the layout keeps its place meanwhile
    ASSERT_TRUE(Async::Dispatcher::UI().RunUntil([&] { return changes == 2; }, std::chrono::seconds(20)));
    EXPECT_FALSE(first->Image().isNull());
    EXPECT_EQ(cache.Count(), 1u);
    // One request for the first load and one after Clear; the second picture object added none.
    EXPECT_EQ(RequestsFor("/cover/21.jpg"), 2u);
}

}  // namespace
