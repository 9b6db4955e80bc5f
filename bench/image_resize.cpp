// ResizeImage of a 4000 x 3000 JPEG to 1000 on the long side, beside Qt's own load, scale and save of the same
// picture in the same run; both results are compared before anything is timed.
#include <benchmark/benchmark.h>

#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/async/Dispatcher.h"
#include "platform/graphics/BitmapEncoder.h"
#include "platform/storage/ApplicationData.h"
#include "platform/storage/StorageFile.h"
#include "utility/image/BitmapHandleHelper.h"

namespace {

using Platform::Storage::StorageFile;

struct Fixture {
    std::filesystem::path root;
    std::filesystem::path source;
    std::filesystem::path reference;

    Fixture() {
        std::string pattern = (std::filesystem::temp_directory_path() / "quillora-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        root = pattern;
        Platform::Storage::ApplicationData::SetDataRoot(root / "data");
        source = root / "photo.jpg";
        reference = root / "reference.jpg";
        // A smooth gradient with some texture, so that neither the codec nor the scaler gets it for free.
        QImage photo(4000, 3000, QImage::Format_RGB32);
        for (int y = 0; y < photo.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
            for (int x = 0; x < photo.width(); ++x) line[x] = qRgb(x * 255 / 4000, y * 255 / 3000, (x * y) % 251);
        }
        if (!photo.save(QString::fromStdString(source.string()), "JPEG", 90)) throw std::runtime_error("no JPEG writer");
        Platform::Async::Dispatcher::UI().BindToCurrentThread();
    }
    ~Fixture() {
        Platform::Storage::ApplicationData::SetDataRoot({});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

// Null when the resize failed or did not end.
std::shared_ptr<StorageFile> ResizeOnce(const Fixture& fixture) {
    const auto task = Halvo::Utils::Image::BitmapHandleHelper::ResizeImage(std::make_shared<StorageFile>(fixture.source), 1000);
    if (!Platform::Async::Dispatcher::UI().RunUntil([&] { return task.IsCompleted(); }, std::chrono::seconds(60))) return nullptr;
    try {
        return task.Get();
    } catch (const std::exception&) {
        return nullptr;
    }
}

bool ReferenceOnce(const Fixture& fixture) {
    QImage image(QString::fromStdString(fixture.source.string()));
    QImage scaled = image.scaled(1000, 750, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDotsPerMeterX(3937);
    scaled.setDotsPerMeterY(3937);
    return !image.isNull() && scaled.save(QString::fromStdString(fixture.reference.string()), "JPEG",
                                          Platform::Graphics::Imaging::BitmapEncoder::JpegQuality);
}

// The two results must be the same picture: same size, and no channel more than 2 apart anywhere.
// Returns what differs, or empty.
std::string Difference(const Fixture& fixture) {
    const auto file = ResizeOnce(fixture);
    if (!file) return "the resize failed";
    if (!ReferenceOnce(fixture)) return "the reference failed";
    const QImage ours(QString::fromStdString(file->Path()));
    const QImage theirs(QString::fromStdString(fixture.reference.string()));
    std::filesystem::remove(file->Path());
    if (ours.size() != QSize(1000, 750) || theirs.size() != ours.size()) return "sizes differ";
    for (int y = 0; y < ours.height(); ++y) {
        for (int x = 0; x < ours.width(); ++x) {
            const QRgb a = ours.pixel(x, y);
            const QRgb b = theirs.pixel(x, y);
            if (std::abs(qRed(a) - qRed(b)) > 2 || std::abs(qGreen(a) - qGreen(b)) > 2 || std::abs(qBlue(a) - qBlue(b)) > 2) {
                return "the pictures differ at " + std::to_string(x) + "," + std::to_string(y);
            }
        }
    }
    return {};
}

bool SameResult(benchmark::State& state, const Fixture& fixture) {
    const auto difference = Difference(fixture);
    if (!difference.empty()) state.SkipWithError(difference.c_str());
    return difference.empty();
}

void BM_ResizeImage(benchmark::State& state) {
    auto& fixture = Shared();
    if (!SameResult(state, fixture)) return;
    for (auto _ : state) {
        const auto file = ResizeOnce(fixture);
        if (!file) {
            state.SkipWithError("the resize failed");
            break;
        }
        state.PauseTiming();
        // Each result takes a new generated name; removing it keeps the name search the same every time.
        std::filesystem::remove(file->Path());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ResizeImage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_QImageScaledAndSaved(benchmark::State& state) {
    auto& fixture = Shared();
    if (!SameResult(state, fixture)) return;
    for (auto _ : state) {
        if (!ReferenceOnce(fixture)) {
            state.SkipWithError("the reference failed");
            break;
        }
    }
}
BENCHMARK(BM_QImageScaledAndSaved)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
