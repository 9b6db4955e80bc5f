/*
 * Gives window tests one shared backend for the whole process and helpers to drive it. SetUp makes
 * the backend before the base fixture starts, then sets the window size; TearDown sends the
 * pointer away and pumps frames until animations end, before the base fixture cleans up. At and
 * WindowRect turn an element's place into window coordinates, the input helpers pass Qt events
 * through Send, and PumpWindow runs Qt and the UI dispatcher in turn until a condition holds. Shot
 * grabs the picture, for a test to look at the pixels.
 */
#pragma once

// The real application against the service double in the window backend, offscreen, driven by Qt events sent to
// the window; screenshots are kept as PNG files in the build folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/composition/Compositor.h"
#include "platform/window/WindowBackend.h"
#include "platform/xaml/Clipping.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/FocusManager.h"
#include "platform/xaml/ImageEx.h"
#include "tests/app/pages/AppFixture.h"

namespace WindowTests {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;
using Platform::Windowing::WindowBackend;

inline WindowBackend& Backend() {
    // The lambda runs on the first call and later calls reuse its result, because a process can
    // have a single Qt application.
    static WindowBackend* backend = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        // Qt's application keeps a reference to argc and expects argv to stay valid for its
        // lifetime, so these are static and not locals that end with the lambda.
        static int argc = 1;
        static char name[] = "test_platform_window";
        static char* argv[] = {name, nullptr};
        Platform::Windowing::WindowOptions options;
        options.audio = false;
        // The process id keeps test programs that run at the same time from sharing a state file.
        options.stateFile =
            (std::filesystem::temp_directory_path() / ("quillora-window-state-" + std::to_string(::getpid()))).string();
        auto* made = new WindowBackend(argc, argv, options);  // lives for the whole test program, as Qt's application does
        made->Show();
        made->WaitForFonts();  // a short test program would otherwise end while they run
        return made;
    }();
    return *backend;
}

class WindowTest : public AppTests::AppTest {
protected:
    void SetUp() override {
        Backend();
        AppTest::SetUp();
        // Set again for each test, since the window is shared and keeps the size an earlier test
        // gave it. The header's height comes on top of the 720.
        Backend().Window().resize(1280, 720 + static_cast<int>(WindowBackend::HeaderHeight));
        QCoreApplication::processEvents();
    }

    void TearDown() override {
        // Hover animations run on the window's frames: let them end before the dispatcher is drained without them.
        QEvent leave(QEvent::Leave);
        Send(leave);
        // The result is not checked: after five seconds teardown goes on even if an animation is
        // still running.
        PumpWindow([] { return Platform::Composition::Compositor::Default().RunningAnimationCount() == 0; },
                   std::chrono::seconds(5));
        AppTest::TearDown();
    }

    // Pumps Qt's events (the window's frames) and the UI dispatcher until done.
    static bool PumpWindow(const std::function<bool()>& done, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        // The condition is tested before the deadline, so one that already holds returns true
        // without pumping, and one met in the last pass counts even if time has run out.
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Qt's loop and the dispatcher are separate queues; running both in each pass lets
            // work posted by one reach the other.
            Platform::Async::Dispatcher::UI().RunPending();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // fx and fy are fractions of the rendered size, with the centre as default. For an element at
    // (100, 40) of size 200 x 50, fx 0.25 and fy 0.5 give (150, 65) before the mapping to the
    // window.
    static QPointF At(const UIElement& element, double fx = 0.5, double fy = 0.5) {
        const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
        return WindowBackend::ToWindow({origin.X + element.RenderSize().Width * fx, origin.Y + element.RenderSize().Height * fy});
    }

    static QRect WindowRect(const UIElement& element) {
        const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
        const QPointF topLeft = WindowBackend::ToWindow(origin);
        // toAlignedRect rounds outwards, so partly covered pixels are included: a left edge of
        // 10.4 with width 20 spans 10 to 31.
        return QRectF(topLeft, QSizeF(element.RenderSize().Width, element.RenderSize().Height)).toAlignedRect();
    }

    // sendEvent delivers before it returns and takes no ownership, which is why callers can pass
    // events that live on the stack.
    static void Send(QEvent& event) { QCoreApplication::sendEvent(&Backend().Window(), &event); }

    static void MouseMove(QPointF at) {
        QMouseEvent move(QEvent::MouseMove, at, Backend().Window().mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        Send(move);
    }

    static void Click(QPointF at) {
        // The pointer arrives before the button goes down, as with a real mouse, so hover state is
        // up to date at the press.
        MouseMove(at);
        QMouseEvent press(QEvent::MouseButtonPress, at, Backend().Window().mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        Send(press);
        // The button that went up is named as the cause but is no longer among those held, hence
        // NoButton as the second value.
        QMouseEvent release(QEvent::MouseButtonRelease, at, Backend().Window().mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        Send(release);
    }

    static void Key(int key, const QString& text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        Send(press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        Send(release);
    }

    static void Type(const QString& text) {
        // Qt's letter keys have the codes of the upper-case letters, so 'c' gives Key_A + 2, which
        // is Key_C. Other characters go with key 0 and are known by their text alone. Capitals
        // send no Shift; their case is in the text.
        for (const QChar c : text) Key(c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : 0, QString(c));
    }

    // Paints a frame and keeps it as build/screenshots/<name>.png.
    static QImage Shot(const std::string& name, double ratio = 1) {
        QImage image = Backend().Grab(ratio);
        const std::filesystem::path folder = QUILLORA_SCREENSHOT_DIR;
        // With an error code, a folder that can't be made doesn't throw; the image is still
        // returned for the test to check.
        std::error_code ignored;
        std::filesystem::create_directories(folder, ignored);
        image.save(QString::fromStdString((folder / (name + ".png")).string()));
        return image;
    }

    // Sum of the channel differences, from 0 for equal colours to 765 for black against white;
    // alpha is left out. (10, 20, 30) against (13, 18, 30) gives 5.
    static int Distance(QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    }

    // Returns null when the launch gave no page, so callers check it first. A timeout while
    // waiting for the cover marks the test as failed but still returns the page.
    std::shared_ptr<Quillora::MainPage> MainPageWithCovers() {
        auto page = LaunchToFirstBatch();
        if (!page) return nullptr;
        const auto grid = Named<GridView>(*page, "DataListGridView");
        // The covers of the first row have arrived.
        EXPECT_TRUE(PumpWindow([&] {
            // Looked up afresh in each pass, as the tile may not exist yet. Any state but Loading
            // ends the wait, so a picture that failed does too.
            const auto tile = TileAt(*grid, 0);
            const auto cover = tile ? tile->FindName("Cover").try_as<Platform::Toolkit::Uwp::UI::Controls::ImageEx>() : nullptr;
            return cover && cover->Picture() && cover->Picture()->State() != Platform::Imaging::PictureState::Loading;
        }));
        return page;
    }
};

}  // namespace WindowTests
