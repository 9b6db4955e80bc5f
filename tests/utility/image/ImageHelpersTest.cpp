/*
 * Checks the picture helpers end to end: the fixture draws source files, a helper writes a resized
 * copy under the application's temporary folder, and Read decodes that copy to compare its size,
 * format and density. ImageHandleHelper keeps the source's name and format in a subfolder, while
 * BitmapHandleHelper writes JPEG files called temp.jpg outside it. The size rule of the first
 * helper is also checked alone, without files, through an access struct and a table. Each task is
 * awaited before its output is read or its source name is used again.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QImageReader>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/Exceptions.h"
#include "platform/storage/ApplicationData.h"
#include "platform/storage/StorageFile.h"
#include "tests/support/StorageTest.h"
#include "utility/image/BitmapHandleHelper.h"
#include "utility/image/ImageHandleHelper.h"

using Halvo::Utils::Image::BitmapHandleHelper;
using Halvo::Utils::Image::ImageHandleHelper;
using Platform::Storage::StorageFile;

namespace Halvo::Utils::Image {
// Lives in the helper's own namespace, not in the anonymous one below, so that it has a name the
// helper's class can grant access to. It only forwards, so the size rule can be tested without a
// file.
struct ImageHandleHelperTestAccess {
    static Platform::Xaml::Size GetCompressedSize(std::uint32_t limit, std::uint32_t width, std::uint32_t height) {
        return ImageHandleHelper::GetCompressedSize(limit, width, height);
    }
};
}  // namespace Halvo::Utils::Image

using Halvo::Utils::Image::ImageHandleHelperTestAccess;

namespace {

struct SizeCase {
    std::uint32_t limit, width, height;
    double expectedWidth, expectedHeight;
};

class CompressedSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The sizes are doubles but are compared exactly, because the expected results are whole numbers:
// fractions are cut off, not rounded within a tolerance.
TEST_P(CompressedSizeTest, LimitsTheLongSideOrSquaresANearSquare) {
    const auto& c = GetParam();
    const auto size = ImageHandleHelperTestAccess::GetCompressedSize(c.limit, c.width, c.height);
    EXPECT_EQ(size.Width, c.expectedWidth);
    EXPECT_EQ(size.Height, c.expectedHeight);
}

// Sides less than 10 pixels apart count as square: 1009x1000 becomes 1000x1000, while 1010x1000
// differs by 10 and keeps its ratio as 1000x990. The rule is a difference and not a ratio, since
// 500x505 has the ratio of 1010x1000 and is still squared, even enlarged. Other pictures within
// the limit stay as they are, like 600x400. Fractions are dropped, so 3000x1000 gives 333, and
// 1078x500 at 800 gives 799 rather than 800.
INSTANTIATE_TEST_SUITE_P(Sizes, CompressedSizeTest,
                         ::testing::Values(SizeCase{1000, 4000, 3000, 1000, 750}, SizeCase{1000, 3000, 1000, 1000, 333},
                                           SizeCase{1000, 1010, 1000, 1000, 990}, SizeCase{1000, 1009, 1000, 1000, 1000},
                                           SizeCase{1000, 500, 505, 1000, 1000}, SizeCase{1000, 600, 400, 600, 400},
                                           SizeCase{1000, 3000, 4000, 750, 1000}, SizeCase{800, 1078, 500, 799, 371}));

// Pictures are drawn by the test: a gradient, so that a scaler that drops rows or columns shows.
class ImageHelpersTest : public StorageTest {
protected:
    // The base set-up comes first because the inherited root is used right after it. Only sources
    // is created here; the tests rely on the helpers to create what they need below temp.
    void SetUp() override {
        StorageTest::SetUp();
        sources = root / "sources";
        std::filesystem::create_directories(sources);
        temp = Platform::Storage::ApplicationData::Current()->TemporaryFolder()->FullPath();
    }

    // The content follows the format argument and not the name, so a test can store PNG data as
    // upper.JPG. A second call with the same name overwrites the first picture.
    std::shared_ptr<StorageFile> Picture(const std::string& name, int width, int height, const char* format, bool alpha = false) {
        QImage image(width, height, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        for (int y = 0; y < height; ++y) {
            // Rows are addressed one by one through scanLine, and both formats hold 32 bits a
            // pixel, which is what makes the cast to QRgb fit. Red grows with x and green with y:
            // at width 400 the last column gets 399 * 255 / 400 = 254.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < width; ++x) line[x] = qRgba(x * 255 / width, y * 255 / height, 128, alpha ? 128 : 255);
        }
        const auto path = sources / name;
        EXPECT_TRUE(image.save(QString::fromStdString(path.string()), format));
        return std::make_shared<StorageFile>(path);
    }

    // Stores content that need not be a picture under a picture's name, to get past a check of the
    // extension and reach the decoder.
    std::shared_ptr<StorageFile> Bytes(const std::string& name, const std::string& content) {
        WriteRaw(sources / name, content);
        return std::make_shared<StorageFile>(sources / name);
    }

    struct Written {
        QSize size;
        QByteArray format;
        double dpiX = 0;
    };
    static Written Read(const std::shared_ptr<StorageFile>& file) {
        QImageReader reader(QString::fromStdString(file->Path()));
        // The format is the one the content shows, whatever the file is called.
        reader.setDecideFormatFromContent(true);
        // The format has to be asked for before read(), since a reader whose image was already
        // consumed reports an empty format. A file that cannot be decoded yields a null image,
        // whose 0x0 size then fails the caller's comparison.
        const QByteArray format = reader.format();
        const QImage image = reader.read();
        // Qt counts dots per metre and an inch is 0.0254 m, so 3937 dots per metre come out as
        // about 100 dpi.
        return {image.size(), format, image.dotsPerMeterX() * 0.0254};
    }

    std::filesystem::path sources;
    std::filesystem::path temp;
};

// The PNG is over the limit and shrinks from 400x300 to 100x75 with its alpha channel intact. The
// JPEG is under its limit and keeps 300x400, yet is still written out as a new file.
TEST_F(ImageHelpersTest, CompressionKeepsTheFormatAndTheNameInTheTempSubfolder) {
    const auto png = Await(ImageHandleHelper::CompressImageAsync(Picture("wide.png", 400, 300, "PNG", true), 100));
    ASSERT_NE(png, nullptr);
    EXPECT_EQ(std::filesystem::path(png->Path()), temp / "temp" / "wide.png");
    const auto written = Read(png);
    EXPECT_EQ(written.format, "png");
    EXPECT_EQ(written.size, QSize(100, 75));
    EXPECT_TRUE(QImage(QString::fromStdString(png->Path())).hasAlphaChannel());

    const auto jpeg = Await(ImageHandleHelper::CompressImageAsync(Picture("tall.jpg", 300, 400, "JPEG"), 1000));
    ASSERT_NE(jpeg, nullptr);
    EXPECT_EQ(Read(jpeg).format, "jpeg");
    EXPECT_EQ(Read(jpeg).size, QSize(300, 400));
}

TEST_F(ImageHelpersTest, ANearSquareIsMadeSquareAtTheLimitEvenWhenThatEnlargesIt) {
    const auto file = Await(ImageHandleHelper::CompressImageAsync(Picture("square.png", 50, 55, "PNG"), 120));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Read(file).size, QSize(120, 120));
}

// Both sources share one path, so the first task must have ended before the second Picture call
// overwrites it. The sides differ by 20 and 40 pixels and stay under the limit, which keeps the
// sizes unchanged and tells the two results apart.
TEST_F(ImageHelpersTest, TwoCompressionsOfTheSameNameKeepBothFiles) {
    const auto first = Await(ImageHandleHelper::CompressImageAsync(Picture("same.png", 40, 20, "PNG"), 100));
    const auto second = Await(ImageHandleHelper::CompressImageAsync(Picture("same.png", 60, 20, "PNG"), 100));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first->Path(), second->Path());
    EXPECT_EQ(second->Name(), "same (2).png");
    EXPECT_EQ(Read(first).size, QSize(40, 20));
    EXPECT_EQ(Read(second).size, QSize(60, 20));
}

// The content is a valid PNG each time, so only the name can cause the refusal: the extension
// check is case-sensitive and does not take .jpeg.
TEST_F(ImageHelpersTest, OtherFileTypesAreRefusedBeforeAnythingIsWritten) {
    for (const char* name : {"upper.JPG", "long.jpeg", "anim.gif"}) {
        const auto file = Picture(name, 20, 20, "PNG");
        EXPECT_THROW(Await(ImageHandleHelper::CompressImageAsync(file, 10)), Platform::ArgumentException) << name;
    }
    // A missing subfolder shows that the name is checked before the output folder is created.
    EXPECT_FALSE(std::filesystem::exists(temp / "temp"));
}

// Both names pass the extension check. The first source fails on its content, with no exact
// exception type promised, and the second because it does not exist.
TEST_F(ImageHelpersTest, ASourceThatIsNoPictureFailsTheCompression) {
    EXPECT_ANY_THROW(Await(ImageHandleHelper::CompressImageAsync(Bytes("text.png", "not a picture"), 10)));
    EXPECT_THROW(Await(ImageHandleHelper::CompressImageAsync(std::make_shared<StorageFile>(sources / "gone.png"), 10)),
                 Platform::FileNotFoundException);
}

TEST_F(ImageHelpersTest, DeletingTheTempFolderRemovesItsFilesButNotTheResizedOnes) {
    // Before any compression there is no subfolder, and deleting it then is an error rather than a
    // silent success.
    EXPECT_THROW(Await(ImageHandleHelper::DeleteTempFile()), Platform::FileNotFoundException);
    ASSERT_NE(Await(ImageHandleHelper::CompressImageAsync(Picture("a.png", 30, 10, "PNG"), 10)), nullptr);
    const auto resized = Await(BitmapHandleHelper::ResizeImage(Picture("b.png", 30, 10, "PNG"), 10));
    ASSERT_NE(resized, nullptr);
    Await(ImageHandleHelper::DeleteTempFile());
    EXPECT_FALSE(std::filesystem::exists(temp / "temp"));
    EXPECT_TRUE(std::filesystem::exists(resized->Path()));
}

struct HardCase {
    int width, height;
    std::uint32_t expWidth, expHeight;
    QSize expected;
};

// The fixture already derives from a gtest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ResizeHardTest : public ImageHelpersTest, public ::testing::WithParamInterface<HardCase> {};

// Each side becomes the smaller of itself and its own limit, so the picture can be distorted:
// 800x600 with limits 1000 and 100 gives 800x100. The PNG source comes out as a JPEG. The density
// passes through a whole number of dots per metre, hence the tolerance.
TEST_P(ResizeHardTest, LimitsEachSideOnItsOwn) {
    const auto& c = GetParam();
    const auto file =
        Await(BitmapHandleHelper::ResizeImageHard(Picture("in.png", c.width, c.height, "PNG"), c.expWidth, c.expHeight));
    EXPECT_EQ(std::filesystem::path(file->Path()), temp / "temp.jpg");
    const auto written = Read(file);
    EXPECT_EQ(written.format, "jpeg");
    EXPECT_EQ(written.size, c.expected);
    EXPECT_NEAR(written.dpiX, 100.0, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeHardTest,
                         ::testing::Values(HardCase{4000, 3000, 1000, 1000, QSize(1000, 1000)},
                                           HardCase{800, 600, 1000, 1000, QSize(800, 600)},
                                           HardCase{800, 600, 1000, 100, QSize(800, 100)}));

// Both results name the same path, so the first picture is gone once the second call ends and only
// the second size can be checked. The count of one entry also rules out leftover working files.
TEST_F(ImageHelpersTest, EachHardResizeReplacesTheLastOne) {
    const auto big = Await(BitmapHandleHelper::ResizeImageHard(Picture("big.png", 600, 600, "PNG"), 500, 500));
    const auto small = Await(BitmapHandleHelper::ResizeImageHard(Picture("small.png", 20, 10, "PNG"), 500, 500));
    EXPECT_EQ(big->Path(), small->Path());
    EXPECT_EQ(Read(small).size, QSize(20, 10));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(temp), std::filesystem::directory_iterator()), 1);
}

struct LongCase {
    int width, height;
    std::uint32_t limit;
    QSize expected;
};

class ResizeLongSideTest : public ImageHelpersTest, public ::testing::WithParamInterface<LongCase> {};

// Unlike the compression rule, a near square gets no special treatment here, and the long side
// lands exactly on the limit: 1078x500 at 800 gives 800x371, as 500 * 800 / 1078 is 371.06.
TEST_P(ResizeLongSideTest, KeepsTheAspectRatio) {
    const auto& c = GetParam();
    const auto file = Await(BitmapHandleHelper::ResizeImage(Picture("in.jpg", c.width, c.height, "JPEG"), c.limit));
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(Read(file).size, c.expected);
    EXPECT_EQ(Read(file).format, "jpeg");
}

INSTANTIATE_TEST_SUITE_P(Sizes, ResizeLongSideTest,
                         ::testing::Values(LongCase{4000, 3000, 1000, QSize(1000, 750)},
                                           LongCase{3000, 4000, 1000, QSize(750, 1000)},
                                           LongCase{600, 400, 1000, QSize(600, 400)}, LongCase{1000, 1000, 800, QSize(800, 800)},
                                           LongCase{1078, 500, 800, QSize(800, 371)}));

// Where ResizeImageHard replaces its last result, ResizeImage numbers a taken name, so earlier
// results stay readable.
TEST_F(ImageHelpersTest, ResizedFilesTakeGeneratedNames) {
    const auto first = Await(BitmapHandleHelper::ResizeImage(Picture("a.png", 30, 20, "PNG"), 10));
    const auto second = Await(BitmapHandleHelper::ResizeImage(Picture("b.png", 30, 20, "PNG"), 10));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(first->Name(), "temp.jpg");
    EXPECT_EQ(second->Name(), "temp (2).jpg");
}

TEST_F(ImageHelpersTest, AFileThatIsNoPictureGivesNoResizeAndOneLogEntry) {
    const auto file = Bytes("text.jpg", "just some text");
    EXPECT_EQ(Await(BitmapHandleHelper::ResizeImage(file, 100)), nullptr);
    const auto log = root / "LocalState" / "error.log";
    // The null result may arrive before the log is written, so the dispatcher is pumped until the
    // closing rule appears; waiting for mere existence could catch half an entry.
    Platform::Async::Dispatcher::UI().RunUntil([&] { return ReadRaw(log).ends_with("---------------"); },
                                               std::chrono::seconds(10));
    const auto text = ReadRaw(log);
    EXPECT_TRUE(text.starts_with("\r\nEXCEPTION:")) << text;
    EXPECT_TRUE(text.ends_with("\r\nCLASS:\r\nMETHOD:\r\nEXTRA:\r\n---------------")) << text;
    // The first and last match are the same position, so there is exactly one entry.
    EXPECT_EQ(text.find("EXCEPTION:"), text.rfind("EXCEPTION:"));

    // The hard resize reports the same bad source by an exception instead of null, so callers need
    // different handling.
    EXPECT_ANY_THROW(Await(BitmapHandleHelper::ResizeImageHard(file, 100, 100)));
}

}  // namespace
