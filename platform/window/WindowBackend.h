#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include <QImage>
#include <QPointF>
#include <QRegion>

#include "platform/xaml/Foundation.h"

class QGuiApplication;
class QThread;
class QWindow;

namespace Platform::Windowing {

struct WindowOptions {
    // Open the desktop's sound output for the players (off in tests).
    bool audio = true;
    // Where the window's own state is kept; empty: "window-state" in the application's local folder.
    std::string stateFile;
};

class MainWindow;

// The window of the process on Qt's Gui module: it paints the XAML window's content, turns Qt's input into the
// platform's input, and pumps the UI dispatcher from Qt's event loop. Make one on the UI thread before the
// application starts: it installs the text measurer, the composition frame clock and the media outputs.
class WindowBackend {
public:
    // The header strip above the content, in the title bar's colours.
    static constexpr double HeaderHeight = 32;
    static constexpr double BackButtonWidth = 48;

    WindowBackend(int& argc, char** argv, WindowOptions options = {});
    ~WindowBackend();
    WindowBackend(const WindowBackend&) = delete;
    WindowBackend& operator=(const WindowBackend&) = delete;

    // Opens the window at the size, place and state of the last run (1280 x 720 the first time).
    void Show();
    // Qt's event loop, until the window is closed or Quit is asked.
    int Exec();
    // From any thread (the signal thread): as the close button does, suspends the application, then quits.
    void RequestQuit();

    // On the UI thread, until the font thread has done (the destructor waits too).
    void WaitForFonts();

    QWindow& Window();
    // The window position of a point of the XAML window's content.
    static QPointF ToWindow(Xaml::Point contentPoint) { return {contentPoint.X, contentPoint.Y + HeaderHeight}; }

    // Lays out what is pending and paints one frame into an image of the window's size at that pixel ratio.
    QImage Grab(double devicePixelRatio = 1);
    // Paint requests made since the start: an idle window makes none.
    std::uint64_t FramesRequested() const;
    std::uint64_t FramesPainted() const;
    // A frame has been asked for and not painted yet.
    bool FramePending() const;
    // What the last frame painted into the window, in window coordinates: the video rectangles alone when
    // only new pictures asked for it.
    QRegion LastPaintedRegion() const;

private:
    std::jthread _fonts;
    std::unique_ptr<QGuiApplication> _app;
    std::unique_ptr<MainWindow> _window;
};

}  // namespace Platform::Windowing
