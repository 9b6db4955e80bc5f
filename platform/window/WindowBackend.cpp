/*
 * Runs the application's single window on Qt: it turns native events into element input and paints
 * the element tree into a raster backing store. Frame requests from the compositor, render
 * invalidation, input and video players meet in one scheduled update, which runs the clock's
 * frame, then a pending layout pass, then painting. Painting also reports where videos landed, and
 * those rectangles let a later video picture repaint just its own area. Content coordinates start
 * below the header, so input is shifted up by the header height before hit testing and painting is
 * shifted down by it. Closing is refused until the application's suspension ends or a timeout
 * expires.
 */
#include "platform/window/WindowBackend.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <list>
#include <map>
#include <sstream>
#include <string>

#include <QBackingStore>
#include <QCloseEvent>
#include <QExposeEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <QWindow>

#include "platform/async/Dispatcher.h"
#include "platform/async/Task.h"
#include "platform/composition/Compositor.h"
#include "platform/media/MediaPlayer.h"
#include "platform/services/ApplicationView.h"
#include "platform/services/SystemNavigationManager.h"
#include "platform/storage/ApplicationData.h"
#include "platform/storage/StorageFolder.h"
#include "platform/window/ElementPainter.h"
#include "platform/window/TextEngine.h"
#include "platform/window/WindowState.h"
#include "platform/xaml/Application.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Clipping.h"
#include "platform/xaml/FocusManager.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/LayoutManager.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/RenderInvalidation.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/Window.h"

namespace Platform::Windowing {

using namespace Platform::Xaml;
using Input::FocusManager;
using Input::FocusNavigationDirection;
using Input::InputInjector;
using Input::PointerDeviceType;

namespace {

// The composition clock on the window's frames: a requested frame runs just before the next paint.
class FrameClock final : public Composition::CompositionClock {
public:
    explicit FrameClock(std::function<void()> requestUpdate) : _requestUpdate(std::move(requestUpdate)) {}
    std::chrono::nanoseconds Now() const override { return std::chrono::steady_clock::now().time_since_epoch(); }
    // One slot holds the frame, so a second request before the next update replaces the first. The
    // frame is stored before the update is asked for, so that it is in place when the update
    // arrives.
    void RequestFrame(std::function<void()> frame) override {
        _frame = std::move(frame);
        _requestUpdate();
    }
    void RunFrame() {
        // The callback is moved out and the slot emptied before the call, because a running
        // animation may ask for its next frame from inside this one. Clearing after the call would
        // throw that new request away. The explicit nullptr is needed since a moved-from
        // std::function has an unspecified value.
        if (auto frame = std::move(_frame)) {
            _frame = nullptr;
            frame();
        }
    }

private:
    std::function<void()> _requestUpdate;
    std::function<void()> _frame;
};

// Smallest window size in device-independent pixels. It serves both as the limit given to Qt and
// as the lower bound when a saved size is restored.
constexpr int MinimumWidth = 760;
constexpr int MinimumHeight = 480;

// Null is allowed and gives false, since dynamic_cast of a null pointer yields null; callers pass
// the focused element without checking that there is one.
bool IsTextField(const UIElement* element) { return dynamic_cast<const Controls::AutoSuggestBox*>(element) != nullptr; }

// Depth-first search in child order, so the first visible player element wins. A collapsed element
// hides its whole subtree from the search. The result is a bare pointer that does not keep the
// element alive, so use it at once and do not store it.
Controls::MediaPlayerElement* FindMedia(const std::shared_ptr<UIElement>& element) {
    if (!element || element->Visibility() == Visibility::Collapsed) return nullptr;
    if (auto* media = dynamic_cast<Controls::MediaPlayerElement*>(element.get())) return media;
    for (std::size_t i = 0; i < element->VisualChildCount(); ++i) {
        if (auto* found = FindMedia(element->VisualChild(i))) return found;
    }
    return nullptr;
}

// The same walk as FindMedia, testing a parent before its children: with nested open panes the
// outermost is found first, and so the outermost is closed first.
Controls::SplitView* FindOpenPane(const std::shared_ptr<UIElement>& element) {
    if (!element || element->Visibility() == Visibility::Collapsed) return nullptr;
    if (auto* split = dynamic_cast<Controls::SplitView*>(element.get()); split && split->IsPaneOpen()) return split;
    for (std::size_t i = 0; i < element->VisualChildCount(); ++i) {
        if (auto* found = FindOpenPane(element->VisualChild(i))) return found;
    }
    return nullptr;
}

// The point is in content coordinates, as ToContent gives them, not counted from the top of the
// window. The left and top edges belong to the element and the right and bottom ones do not: an
// element 100 wide at X 10 contains 10 but not 110, so neighbours never both claim a shared edge.
bool Contains(const UIElement& element, Point windowPoint) {
    const Point origin = element.TransformToVisual(nullptr).TransformPoint({0, 0});
    return windowPoint.X >= origin.X && windowPoint.Y >= origin.Y && windowPoint.X < origin.X + element.RenderSize().Width &&
           windowPoint.Y < origin.Y + element.RenderSize().Height;
}

// Walks up from a and, for each step, searches b's whole chain, so the first match is the deepest
// shared element. An element counts as its own ancestor: equal arguments return that element. A
// press on a button's icon released on its label gives the closest element holding both. Null on
// either side, or separate trees, gives null.
std::shared_ptr<UIElement> CommonAncestor(const std::shared_ptr<UIElement>& a, const std::shared_ptr<UIElement>& b) {
    if (!a || !b) return nullptr;
    for (UIElement* x = a.get(); x; x = x->VisualParent()) {
        for (UIElement* y = b.get(); y; y = y->VisualParent()) {
            if (x == y) return std::static_pointer_cast<UIElement>(x->shared_from_this());
        }
    }
    return nullptr;
}

QColor ToQColor(const UI::Color& c) { return QColor(c.R, c.G, c.B, c.A); }

// Scaled pictures by source and device size, most recently used first, up to a number of bytes.
class ScaledPictures {
public:
    // Room for twelve 1920 by 1080 pictures at 4 bytes a pixel: each takes 8,294,400 bytes, twelve
    // take 99,532,800 of the 100,663,296 allowed, and a thirteenth pushes out the least recently
    // used.
    static constexpr std::size_t CapacityBytes = 96u << 20;

    // The returned reference points into the list and stays good until a later call evicts that
    // entry, so a caller should draw with it before asking for many more.
    const QImage& Get(const QImage& source, QSize size) {
        // QImage's cacheKey changes when the pixels are modified, so an altered source misses here
        // and is scaled afresh; its old entry ages out at the back of the list.
        const Key key{source.cacheKey(), size.width(), size.height()};
        if (const auto it = _index.find(key); it != _index.end()) {
            // Splicing moves the list node without copying it, so the iterators held in the index
            // stay valid.
            _entries.splice(_entries.begin(), _entries, it->second);
            return it->second->second;
        }
        // A source that already has the wanted size is stored as it is; QImage shares its pixels,
        // yet its full size is still counted towards the limit.
        QImage scaled = source.size() == size ? source : source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        _bytes += static_cast<std::size_t>(scaled.sizeInBytes());
        _entries.emplace_front(key, std::move(scaled));
        _index.emplace(key, _entries.begin());
        // The size check keeps the newest entry even when it alone exceeds the capacity. Without
        // it the picture about to be returned could be evicted and the reference below would
        // dangle.
        while (_bytes > CapacityBytes && _entries.size() > 1) {
            _bytes -= static_cast<std::size_t>(_entries.back().second.sizeInBytes());
            // The index entry goes first, because its key is read from the list node that the next
            // line destroys.
            _index.erase(_entries.back().first);
            _entries.pop_back();
        }
        return _entries.front().second;
    }

private:
    struct Key {
        qint64 image;
        int width;
        int height;
        bool operator<(const Key& o) const { return std::tie(image, width, height) < std::tie(o.image, o.width, o.height); }
    };
    // The key is stored beside the picture so that eviction from the back can find its index
    // entry. The list, the index and the byte count must change together.
    std::list<std::pair<Key, QImage>> _entries;
    std::map<Key, std::list<std::pair<Key, QImage>>::iterator> _index;
    std::size_t _bytes = 0;
};

}  // namespace

// A raster surface painted through its own backing store: an update request is answered with a whole frame,
// except when only videos have new pictures: then just their rectangles are painted and flushed.
class MainWindow final : public QWindow {
public:
    explicit MainWindow(WindowOptions options) : _options(std::move(options)), _store(this) {
        setSurfaceType(QSurface::RasterSurface);
        setTitle(QStringLiteral("Quillora"));
        setMinimumSize(QSize(MinimumWidth, MinimumHeight));
        Platform::Media::Playback::SetMediaOutputs({true, _options.audio});
        _text = std::make_shared<TextEngine>();
        // The same engine measures for layout and draws in PaintHeader and PaintTree, so measured
        // widths match what is painted and both use one cache.
        Xaml::Media::TextMeasurer::Install(_text);
        _clock = std::make_shared<FrameClock>([this] { RequestFrame(); });
        // The clock, the compositor's change handler and the invalidation handler all lead to
        // RequestFrame, which marks the next frame as a whole one; the narrower video path is
        // RequestVideoFrame.
        Composition::Compositor::Default().Clock(_clock);
        Composition::Compositor::Default().ChangedHandler([this] { RequestFrame(); });
        RenderInvalidation::Handler([this] { RequestFrame(); });
        UI::ViewManagement::ApplicationView::GetForCurrentView().FullScreenModeChanged(
            [this](UI::ViewManagement::ApplicationView& view) {
                if (view.IsFullScreenMode()) {
                    // Read before showFullScreen, which changes the window state; leaving full
                    // screen then returns to a maximised or a normal window as it was.
                    _wasMaximised = windowState() == Qt::WindowMaximized;
                    showFullScreen();
                } else if (_wasMaximised) {
                    showMaximized();
                } else {
                    showNormal();
                }
            });
        auto& ui = Async::Dispatcher::UI();
        ui.SetWakeUpHandler([this] { WakeUp(); });
        // Work may have been queued before the handler was set, and nothing would have announced
        // it, so one pump is posted here by hand.
        WakeUp();
    }

    // These callbacks capture this window, so they are taken back before its members go.
    ~MainWindow() override {
        Async::Dispatcher::UI().SetWakeUpHandler(nullptr);
        RenderInvalidation::Handler(nullptr);
        Composition::Compositor::Default().ChangedHandler(nullptr);
        Xaml::Media::TextMeasurer::Install(nullptr);
    }

    std::filesystem::path StateFile() const {
        if (!_options.stateFile.empty()) return _options.stateFile;
        return Storage::ApplicationData::Current()->LocalFolder()->FullPath() / "window-state";
    }

    // The size is settled before the window is shown and content size is applied before the first
    // frame, so the first layout already uses the restored size.
    void Restore() {
        _state = WindowState::Read(StateFile());
        QRect area(0, 0, 1280, 752);
        if (const QScreen* s = screen()) area = s->availableGeometry();
        // std::clamp requires its lower bound not to exceed the upper one. On a screen 700 wide
        // the inner max raises the upper bound to 760, so the window is wider than the screen
        // rather than the call being undefined.
        const int width = std::clamp(_state.width, MinimumWidth, std::max(MinimumWidth, area.width()));
        const int height = std::clamp(_state.height, MinimumHeight, std::max(MinimumHeight, area.height()));
        resize(width, height);
        // A negative coordinate leaves placement to the window system. Otherwise the position is
        // pulled inside the screen: for an area from 0 that is 1920 wide, right() is 1919, so a
        // window 1280 wide starts at 639 at the most.
        if (_state.x >= 0 && _state.y >= 0) {
            setPosition(std::clamp(_state.x, area.left(), std::max(area.left(), area.right() - width)),
                        std::clamp(_state.y, area.top(), std::max(area.top(), area.bottom() - height)));
        }
        ApplySize();
        if (_state.maximised) {
            showMaximized();
        } else {
            show();
        }
    }

    void SaveState() {
        // Geometry is taken from a normal window only. A maximised or full-screen one would
        // overwrite the size to return to with the size of the screen.
        if (windowState() == Qt::WindowNoState) {
            _state.x = x();
            _state.y = y();
            _state.width = width();
            _state.height = height();
        }
        _state.maximised = windowState() == Qt::WindowMaximized;
        // The same record also carries the volume and mute setting that PlayerKey changes, so this
        // one write stores those too.
        _state.Write(StateFile());
    }

    // The flag stays set, so repeated close events or quit requests start neither a second
    // suspension nor a second timer. State is written first, so it is on disk even if the timeout
    // ends the process's event loop before suspension does.
    void BeginQuit() {
        if (_quitting) return;
        _quitting = true;
        SaveState();
        // Suspension gets a bounded time: a handler that never completes its deferral must not keep the window.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(0); });
        SuspendThenQuit();
    }

    // Paints a fresh frame into an image through the same path as the screen, without touching the
    // backing store. It also runs the clock's frame and layout, counts as a painted frame and
    // updates the players' output size for the given ratio. A 760 by 480 window at ratio 1.5 gives
    // 1140 by 720 pixels.
    QImage Grab(double ratio) {
        PrepareFrame();
        QImage image(QSize(static_cast<int>(std::lround(width() * ratio)), static_cast<int>(std::lround(height() * ratio))),
                     QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        PaintFrame(painter, QSizeF(width(), height()), ratio);
        return image;
    }

    bool UpdatePending() const { return _updateRequested; }

    // Counts updates really scheduled, not calls asking for one: requests made while an update is
    // outstanding are merged by ScheduleUpdate.
    std::uint64_t framesRequested = 0;
    std::uint64_t framesPainted = 0;
    // In window coordinates: the full window after a whole frame, or just the video rectangles
    // after a partial one.
    QRegion lastPainted;

protected:
    bool event(QEvent* e) override {
        switch (e->type()) {
        case QEvent::UpdateRequest:
            // Cleared before any work, so that a request made while the frame is prepared or
            // painted schedules a new update instead of being taken for this one.
            _updateRequested = false;
            PrepareFrame();
            RenderNow(false);
            return true;
        case QEvent::Leave:
            _pointer.Leave(PointerDeviceType::Mouse);
            RequestFrame();
            break;
        case QEvent::InputMethod: InputMethod(*static_cast<QInputMethodEvent*>(e)); return true;
        case QEvent::InputMethodQuery: {
            auto* query = static_cast<QInputMethodQueryEvent*>(e);
            const bool typing = IsTextField(FocusManager::GetFocusedElement().get());
            query->setValue(Qt::ImEnabled, typing);
            if (typing) {
                const Rect r = VisibleWindowRect(*FocusManager::GetFocusedElement());
                // The element's rectangle is in content coordinates, while the input method wants
                // window coordinates, so the header height is added back.
                query->setValue(Qt::ImCursorRectangle, QRectF(r.X, r.Y + WindowBackend::HeaderHeight, r.Width, r.Height));
            }
            query->accept();
            return true;
        }
        case QEvent::ScreenChangeInternal: RequestFrame(); break;
        default: break;
        }
        // The base class sends the remaining events on to the handlers below, such as exposeEvent,
        // resizeEvent and the mouse ones, so dropping this call would silence them.
        return QWindow::event(e);
    }

    void exposeEvent(QExposeEvent*) override {
        if (!isExposed()) return;
        // A request made while the window did not show may never have been answered.
        _updateRequested = false;
        // A paint the system asks for still shows a finished layout.
        if (auto& layout = LayoutManager::Current(); layout.IsPassPending()) layout.RunPass();
        // The window system may have lost the old pixels, so the whole surface is painted. The
        // clock's frame is not run here; it waits for an update request.
        RenderNow(true);
    }

    void resizeEvent(QResizeEvent* e) override {
        _store.resize(e->size());
        ApplySize();
    }

    void closeEvent(QCloseEvent* e) override {
        // Ignoring the event keeps the window open while the application suspends. The process
        // leaves its event loop later, through exit.
        e->ignore();
        BeginQuit();
    }

    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::BackButton) {
            Back();
            return;
        }
        if (e->button() != Qt::LeftButton) return;
        // Qt also synthesises nothing here for the back button's release: that button acts on
        // press, whereas the left button's press is remembered and acted upon in Release.
        Press(e->position(), PointerDeviceType::Mouse);
    }

    void mouseReleaseEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        Release(e->position(), PointerDeviceType::Mouse);
    }

    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (e->button() != Qt::LeftButton) return;
        // Anywhere on the video, whatever lies over it (the idle progress ring sits at its centre).
        if (auto* media = FindMedia(Root()); media && Contains(*media, ToContent(e->position()))) {
            ToggleFullScreen();
            return;
        }
        // Qt delivers the second press of a quick pair as a double click instead of a press.
        // Passing it on as a press lets two fast clicks on a button count as two taps.
        Press(e->position(), PointerDeviceType::Mouse);
    }

    void mouseMoveEvent(QMouseEvent* e) override { Move(e->position(), PointerDeviceType::Mouse); }

    void wheelEvent(QWheelEvent* e) override {
        // Touchpads report pixels, which are used directly. A wheel reports eighths of a degree,
        // 120 a notch, turned into 48 pixels a notch: an angle of 240 scrolls 96.
        const double delta = !e->pixelDelta().isNull() ? e->pixelDelta().y() : e->angleDelta().y() / 120.0 * 48.0;
        // The content moves under a still pointer, so the hovered element must be found again, but
        // only after layout has placed things; PrepareFrame does that.
        if (InputInjector::Wheel(Root(), ToContent(e->position()), delta)) _rehover = true;
        e->accept();
    }

    void touchEvent(QTouchEvent* e) override {
        e->accept();
        if (e->points().isEmpty()) return;
        // For a window, the scene is the window itself.
        const QPointF at = e->points().first().scenePosition();
        switch (e->type()) {
        case QEvent::TouchBegin:
            _touchStart = _touchLast = at;
            _dragging = false;
            Press(at, PointerDeviceType::Touch);
            break;
        case QEvent::TouchUpdate:
            // Up to 10 pixels of horizontal plus vertical travel still counts as a tap: a move of
            // 6 and 4 is one, 6 and 5 starts a drag. Dropping the pressed element then removes its
            // pressed look and rules out a tap at the end.
            if (!_dragging && (at - _touchStart).manhattanLength() > 10) {
                _dragging = true;
                _pressed.reset();
            }
            if (_dragging) {
                // The scroll is aimed at where the finger landed, so the same place keeps
                // receiving it when the finger leaves that area. The last position still equals
                // the start on the first drag step, so no travel is lost: moves to 4 and then 12
                // scroll nothing, then 12.
                InputInjector::Wheel(Root(), ToContent(_touchStart), at.y() - _touchLast.y());
                _touchLast = at;
            }
            break;
        case QEvent::TouchEnd:
            if (!_dragging) Release(at, PointerDeviceType::Touch);
            _pressed.reset();
            _dragging = false;
            RequestFrame();
            break;
        case QEvent::TouchCancel:
            _pressed.reset();
            _dragging = false;
            break;
        default: break;
        }
    }

    void keyPressEvent(QKeyEvent* e) override { Key(*e); }

    void InputMethod(QInputMethodEvent& e) {
        auto* box = dynamic_cast<Controls::AutoSuggestBox*>(FocusManager::GetFocusedElement().get());
        // Without a focused text field the unfinished text is dropped, so it cannot reappear in
        // the next field to take focus.
        _preedit = box ? e.preeditString().toStdString() : std::string();
        if (box && !e.commitString().isEmpty()) box->InsertText(e.commitString().toStdString());
        e.accept();
        RequestFrame();
    }

private:
    static std::shared_ptr<UIElement> Root() { return Xaml::Window::Current().Content(); }
    static Point ToContent(QPointF p) { return {p.x(), p.y() - WindowBackend::HeaderHeight}; }

    void WakeUp() {
        // Many wake-ups collapse into one queued call: the atomic exchange lets just the first
        // caller post it, and the handler may run on a thread other than the window's.
        if (_pumpPosted.exchange(true)) return;
        QMetaObject::invokeMethod(
            qApp,
            [this] {
                // Cleared before the queue runs, so that work added during RunPending posts
                // another pump. Clearing it afterwards could leave such work waiting with nobody
                // to run it.
                _pumpPosted = false;
                Async::Dispatcher::UI().RunPending();
            },
            Qt::QueuedConnection);
    }

    void RequestFrame() {
        _wholeFrame = true;
        ScheduleUpdate();
    }

    // A new picture changes nothing but the video's own rectangle.
    void RequestVideoFrame(const Platform::Media::Playback::MediaPlayer& player) {
        const auto it =
            std::find_if(_media.begin(), _media.end(), [&](const Watched& w) { return w.player.lock().get() == &player; });
        if (it == _media.end() || it->area.isEmpty()) {
            RequestFrame();
            return;
        }
        _videoRegion += it->area;
        ScheduleUpdate();
    }

    void ScheduleUpdate() {
        // At most one update is outstanding. The flag is lowered by the update itself or by an
        // expose event.
        if (_updateRequested) return;
        _updateRequested = true;
        ++framesRequested;
        requestUpdate();
    }

    void ApplySize() {
        // The header's height is taken off, so elements are laid out for the area below it; the
        // max keeps a very low window from giving a negative height.
        Xaml::Window::Current().SetSize({static_cast<double>(width()), std::max(0.0, height() - WindowBackend::HeaderHeight)});
        RequestFrame();
    }

    // Time moves, then layout catches up, before anything is painted.
    void PrepareFrame() {
        _clock->RunFrame();
        auto& layout = LayoutManager::Current();
        if (layout.IsPassPending()) layout.RunPass();
        if (_rehover) {
            _rehover = false;
            // Runs after layout, so the hit test sees the new positions. The pointer has not
            // moved, so its last position is used.
            _pointer.Move(Root(), _pointer.Position(), PointerDeviceType::Mouse);
        }
    }

    bool BackButtonShows() const {
        return UI::Core::SystemNavigationManager::GetForCurrentView().AppViewBackButtonVisibility() ==
               UI::Core::AppViewBackButtonVisibility::Visible;
    }

    void PaintHeader(QPainter& p, double width) {
        const auto& bar = UI::ViewManagement::ApplicationView::GetForCurrentView().TitleBar();
        const auto& theme = Theme::Default();
        const QColor background = bar.BackgroundColor() ? ToQColor(*bar.BackgroundColor()) : theme.headerDefault;
        // The colours are optional, so the first one set wins: the button's foreground, then the
        // bar's own, then the theme's.
        const QColor foreground = bar.ButtonForegroundColor() ? ToQColor(*bar.ButtonForegroundColor())
                                  : bar.ForegroundColor()     ? ToQColor(*bar.ForegroundColor())
                                                              : theme.text;
        p.fillRect(QRectF(0, 0, width, WindowBackend::HeaderHeight), background);
        double x = 12;
        if (BackButtonShows()) {
            const QRectF button(0, 0, WindowBackend::BackButtonWidth, WindowBackend::HeaderHeight);
            if (_backHovered) {
                const QColor hover =
                    bar.ButtonHoverBackgroundColor() ? ToQColor(*bar.ButtonHoverBackgroundColor()) : background.lighter(140);
                // A hover colour equal to the background would give no sign of hovering, so a
                // lighter shade of the background replaces it.
                p.fillRect(button, hover == background ? background.lighter(140) : hover);
            }
            QPen pen(foreground, 1.6);
            pen.setCapStyle(Qt::RoundCap);
            p.setPen(pen);
            const QPointF c = button.center();
            p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() + 7, c.y()));
            p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() - 2, c.y() - 5));
            p.drawLine(QPointF(c.x() - 7, c.y()), QPointF(c.x() - 2, c.y() + 5));
            // The title starts after the back button when that shows, and at 12 otherwise.
            x = WindowBackend::BackButtonWidth + 4;
        }
        _text->Draw(p, "Quillora", 12, QRectF(x, (WindowBackend::HeaderHeight - 17) / 2, 200, 17), foreground);
    }

    // The whole window, or only the rectangles of the videos when nothing else asked for a frame. The tree is
    // painted under a clip either way, so whatever lies over a video still shows over it.
    void RenderNow(bool whole) {
        // Leaves the pending flags untouched, so what was asked for is still due when the window
        // is exposed.
        if (!isExposed() || width() <= 0 || height() <= 0) return;
        const QRect all(0, 0, width(), height());
        // A resized store has no complete earlier picture to build on, so painting just the video
        // rectangles would leave the rest undefined.
        if (_store.size() != all.size()) {
            _store.resize(all.size());
            whole = true;
        }
        // An update with no video area recorded also becomes a whole frame, since nothing says
        // what else to paint.
        whole = whole || _wholeFrame || _videoRegion.isEmpty();
        const QRegion region = whole ? QRegion(all) : _videoRegion.intersected(all);
        // Requests made while this frame paints are for the next one.
        _wholeFrame = false;
        _videoRegion = QRegion();
        if (region.isEmpty()) return;
        lastPainted = region;
        _store.beginPaint(region);
        {
            QPainter painter(_store.paintDevice());
            // Set before PaintFrame, whose own content clip is intersected with this one, so
            // pixels outside the video rectangles keep the previous frame.
            if (!whole) painter.setClipRegion(region);
            PaintFrame(painter, QSizeF(width(), height()), devicePixelRatio());
        }
        _store.endPaint();
        _store.flush(region);
    }

    void PaintFrame(QPainter& p, QSizeF size, double ratio) {
        ++framesPainted;
        const auto& theme = Theme::Default();
        p.fillRect(QRectF(QPointF(0, 0), size), theme.page);
        PaintHeader(p, size.width());
        PaintState state;
        state.text = _text.get();
        state.pointer = &_pointer;
        // Locked into a local, so the element behind the bare pointer in the paint state lives
        // until painting ends; the focused element is held the same way.
        const auto pressed = _pressed.lock();
        state.pressed = pressed.get();
        const auto focused = FocusManager::GetFocusedElement();
        // A text field shows its caret and ring whenever it has focus.
        const bool typing = IsTextField(focused.get());
        state.focused = _focusVisible || typing ? focused.get() : nullptr;
        state.devicePixelRatio = ratio;
        if (typing) state.preedit = _preedit;
        state.scaled = [this](const QImage& source, QSize device) -> const QImage& { return _pictures.Get(source, device); };
        if (const auto root = Root()) {
            p.save();
            p.translate(0, WindowBackend::HeaderHeight);
            // Applied after the translation, so it is in content coordinates; intersecting keeps
            // the narrower clip of a partial frame.
            p.setClipRect(QRectF(0, 0, size.width(), size.height() - WindowBackend::HeaderHeight), Qt::IntersectClip);
            PaintTree(*root, p, _registry, state, QRectF(0, WindowBackend::HeaderHeight, size.width(), size.height()));
            p.restore();
        }
        // The rectangles are collected while the tree is painted, so the players can be matched to
        // what was shown only now. RenderNow has already reset its flags, so a frame requested
        // below belongs to the next update.
        FollowMedia(state.mediaRects, ratio);
        if (state.wantsAnotherFrame) RequestFrame();
    }

    // Each shown player renders at its element's device size and asks for a frame when a picture is ready; the
    // remembered volume goes to each new player.
    void FollowMedia(const std::vector<std::pair<const UIElement*, QRect>>& rects, double ratio) {
        if (ratio <= 0) ratio = 1;
        std::vector<Watched> still;
        for (const auto& [element, rect] : rects) {
            // The unchecked cast relies on the painter putting nothing but media player elements
            // in this list.
            const auto& player = static_cast<const Controls::MediaPlayerElement*>(element)->MediaPlayer();
            if (!player) continue;
            auto it = std::find_if(_media.begin(), _media.end(), [&](const Watched& w) { return w.player.lock() == player; });
            Watched watched;
            if (it != _media.end()) {
                watched = *it;
            } else {
                watched.player = player;
                watched.token =
                    player->VideoFrameAvailable([this](Platform::Media::Playback::MediaPlayer& p) { RequestVideoFrame(p); });
                // Applied once, when a player is first seen, so a volume set on it later is not
                // overwritten at each frame.
                player->Volume(_state.volume);
                player->IsMuted(_state.muted);
            }
            watched.area =
                QRectF(rect.x() / ratio, rect.y() / ratio, rect.width() / ratio, rect.height() / ratio).toAlignedRect();
            // The size is compared first, so a player is told its output size when it changes and
            // not at each painted frame.
            if (watched.size != rect.size()) {
                watched.size = rect.size();
                player->VideoOutputSize(rect.width(), rect.height());
            }
            still.push_back(watched);
        }
        for (const auto& w : _media) {
            const bool kept =
                std::any_of(still.begin(), still.end(), [&](const Watched& s) { return s.player.lock() == w.player.lock(); });
            if (kept) continue;
            if (const auto player = w.player.lock()) {
                // A player no longer painted loses its handler, by the token kept from
                // subscribing, and gets an empty output size. One already destroyed needs neither.
                player->VideoFrameAvailable(w.token);
                player->VideoOutputSize(0, 0);
            }
        }
        _media = std::move(still);
    }

    // The order decides who gets a press: the header, then an open pane's outside, then a scroll
    // bar, then the element hit. An earlier match returns before focus or the pressed element
    // changes.
    void Press(QPointF at, PointerDeviceType device) {
        if (at.y() < WindowBackend::HeaderHeight) {
            // Just remembered here: going back happens in Release, and not if the pointer has left
            // the button by then.
            _backPressed = BackButtonShows() && at.x() < WindowBackend::BackButtonWidth;
            return;
        }
        const Point point = ToContent(at);
        const auto root = Root();
        // A click outside an open pane closes it and goes no further.
        if (auto* split = FindOpenPane(root); split && split->Pane() && !Contains(*split->Pane(), point)) {
            split->IsPaneOpen(false);
            return;
        }
        const auto hit = InputInjector::HitTest(root, point);
        if (device == PointerDeviceType::Mouse && StartThumbDrag(hit, point)) return;
        // Stored before the null check, so a press on empty space also clears what an earlier
        // press left behind.
        _pressed = hit;
        if (!hit) return;
        std::shared_ptr<UIElement> focusable;
        // Focus goes to the nearest focusable element at or above the one hit, so pressing a label
        // inside a button focuses the button. With none on the way up, focus is cleared.
        for (UIElement* e = hit.get(); e; e = e->VisualParent()) {
            if (FocusManager::IsFocusable(*e)) {
                focusable = std::static_pointer_cast<UIElement>(e->shared_from_this());
                break;
            }
        }
        if (focusable) {
            FocusManager::TryFocus(focusable);
        } else {
            FocusManager::ClearFocus();
        }
        // Pressing hides the focus ring until the keyboard moves focus again; a focused text field
        // still shows its own.
        _focusVisible = false;
        InputInjector::PointerPressAt(*hit, point, device);
        RequestFrame();
    }

    void Release(QPointF at, PointerDeviceType device) {
        // Ending a thumb drag uses up the release, so letting go over some element does not tap
        // it.
        if (_thumb.viewer.lock()) {
            _thumb = {};
            return;
        }
        if (at.y() < WindowBackend::HeaderHeight) {
            if (_backPressed && BackButtonShows() && at.x() < WindowBackend::BackButtonWidth) Back();
            _backPressed = false;
            _pressed.reset();
            return;
        }
        _backPressed = false;
        const auto pressed = _pressed.lock();
        // Forgotten before the tap is raised, so handlers run with no element still marked as
        // pressed.
        _pressed.reset();
        RequestFrame();
        if (!pressed) return;
        const Point point = ToContent(at);
        // A click is a press and a release on the same element: the tap goes to the deepest one under both.
        const auto target = CommonAncestor(pressed, InputInjector::HitTest(Root(), point));
        if (target) InputInjector::TapAt(*target, point, device);
    }

    void Move(QPointF at, PointerDeviceType device) {
        // While the thumb is held the pointer may leave the scroll bar sideways and still drag it,
        // and hover does not change. If the viewer is gone the lock fails and the move is handled
        // as usual.
        if (const auto viewer = _thumb.viewer.lock()) {
            DragThumb(*viewer, ToContent(at).Y);
            return;
        }
        const bool overBack =
            at.y() < WindowBackend::HeaderHeight && at.x() < WindowBackend::BackButtonWidth && BackButtonShows();
        if (overBack != _backHovered) {
            _backHovered = overBack;
            RequestFrame();
        }
        const auto before = _pointer.Deepest();
        _pointer.Move(Root(), ToContent(at), device);
        // Moves within one element do not repaint; a frame is requested when the deepest hovered
        // element changes.
        if (_pointer.Deepest() != before) RequestFrame();
    }

    // The scroll bar along a viewer's right edge: a press there moves the thumb under the pointer, and dragging moves it.
    static constexpr double ScrollBarZone = 12;

    bool StartThumbDrag(const std::shared_ptr<UIElement>& hit, Point point) {
        for (UIElement* e = hit.get(); e; e = e->VisualParent()) {
            auto* viewer = dynamic_cast<Controls::ScrollViewer*>(e);
            // Viewers with nothing to scroll are passed over, so an outer one can still answer.
            if (!viewer || viewer->ScrollableHeight() <= 0 || viewer->VerticalScrollMode() == Controls::ScrollMode::Disabled)
                continue;
            const Point origin = viewer->TransformToVisual(nullptr).TransformPoint({0, 0});
            // The nearest scrollable viewer settles the matter, and outer ones are not tried after
            // it. For a viewer at X 100 that is 400 wide, the zone begins at 488.
            if (point.X < origin.X + viewer->RenderSize().Width - ScrollBarZone) return false;
            _thumb.viewer = std::static_pointer_cast<Controls::ScrollViewer>(viewer->shared_from_this());
            _thumb.top = origin.Y;
            DragThumb(*viewer, point.Y);
            return true;
        }
        return false;
    }

    // Centres the thumb on the pointer. With a height and viewport of 600 and an extent of 2400,
    // the thumb is 150 long and has 450 to travel; 300 below the top gives (300 - 75) / 450 = 0.5,
    // half the scrollable height. The thumb is at least 24 long, and the max calls prevent
    // division by zero.
    void DragThumb(Controls::ScrollViewer& viewer, double y) {
        const double height = viewer.RenderSize().Height;
        const double length = std::max(24.0, height * viewer.ViewportHeight() / std::max(1.0, viewer.ExtentHeight()));
        const double travel = std::max(1.0, height - length);
        const double fraction = std::clamp((y - _thumb.top - length / 2) / travel, 0.0, 1.0);
        viewer.ChangeView(std::nullopt, fraction * viewer.ScrollableHeight(), std::nullopt, true);
        _rehover = true;
    }

    void Back() { UI::Core::SystemNavigationManager::GetForCurrentView().RaiseBackRequested(); }

    void ToggleFullScreen() {
        auto& view = UI::ViewManagement::ApplicationView::GetForCurrentView();
        if (view.IsFullScreenMode()) {
            view.ExitFullScreenMode();
        } else {
            view.TryEnterFullScreenMode();
        }
    }

    // Keys are offered in turn to the focused text field, the window's own shortcuts, the player,
    // the focused element and last focus movement. Backspace therefore edits in a text field and
    // goes back elsewhere.
    void Key(QKeyEvent& e) {
        const auto root = Root();
        const auto focused = FocusManager::GetFocusedElement();
        const bool alt = e.modifiers() & Qt::AltModifier;
        const bool control = e.modifiers() & Qt::ControlModifier;
        if (auto* box = dynamic_cast<Controls::AutoSuggestBox*>(focused.get())) {
            if (TypeInto(*box, e)) return;
        }
        switch (e.key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
            _focusVisible = true;
            FocusManager::TryMoveFocus(e.key() == Qt::Key_Backtab || (e.modifiers() & Qt::ShiftModifier)
                                           ? FocusNavigationDirection::Previous
                                           : FocusNavigationDirection::Next,
                                       root);
            RequestFrame();
            return;
        case Qt::Key_Escape: {
            auto& view = UI::ViewManagement::ApplicationView::GetForCurrentView();
            // Escape undoes one thing at a time: with both full screen and an open pane, the first
            // press leaves full screen and the next closes the pane.
            if (view.IsFullScreenMode()) {
                view.ExitFullScreenMode();
            } else if (auto* split = FindOpenPane(root)) {
                split->IsPaneOpen(false);
            }
            return;
        }
        case Qt::Key_Backspace: Back(); return;
        case Qt::Key_Left:
            if (alt) {
                Back();
                return;
            }
            break;
        default: break;
        }
        // Comes before focus movement, so while a visible element has a player, Up and Down change
        // the volume. Keys the player declines, and combinations with Control or Alt, carry on
        // below.
        if (auto* media = FindMedia(root); media && !control && !alt && PlayerKey(*media, e)) return;
        // The focused element's own keys first (the pivot's arrows), then focus moves and activation.
        if (focused) {
            Input::KeyRoutedEventArgs args(ToVirtualKey(e.key()));
            focused->RaiseEvent(UIElement::KeyDownEvent(), args);
            if (args.Handled()) return;
        }
        switch (e.key()) {
        case Qt::Key_Left: MoveFocus(FocusNavigationDirection::Left); return;
        case Qt::Key_Right: MoveFocus(FocusNavigationDirection::Right); return;
        case Qt::Key_Up: MoveFocus(FocusNavigationDirection::Up); return;
        case Qt::Key_Down: MoveFocus(FocusNavigationDirection::Down); return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space: FocusManager::ActivateFocused(); return;
        default: break;
        }
    }

    void MoveFocus(FocusNavigationDirection direction) {
        _focusVisible = true;
        FocusManager::TryMoveFocus(direction, Root());
        RequestFrame();
    }

    // Returns true when the key was used up. Tab, Escape, Enter, Up and Down are declined so that
    // Key can move focus, close or activate with them.
    bool TypeInto(Controls::AutoSuggestBox& box, QKeyEvent& e) {
        switch (e.key()) {
        case Qt::Key_Backspace: box.DeleteBackward(); return true;
        case Qt::Key_Delete: box.DeleteForward(); return true;
        // The index is unsigned, so stepping left from 0 would wrap to a huge value. Right and End
        // do not check the text's length here and leave that limit to the box.
        case Qt::Key_Left: box.CaretIndex(box.CaretIndex() == 0 ? 0 : box.CaretIndex() - 1); return true;
        case Qt::Key_Right: box.CaretIndex(box.CaretIndex() + 1); return true;
        case Qt::Key_Home: box.CaretIndex(0); return true;
        case Qt::Key_End: box.CaretIndex(static_cast<std::size_t>(-1)); return true;
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down: return false;
        default: break;
        }
        // Combinations with Control or Alt are not typed as text, and keys whose text is empty or
        // starts with a control character are declined too.
        if (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        const QString text = e.text();
        if (text.isEmpty() || !text.at(0).isPrint()) return false;
        box.InsertText(text.toStdString());
        return true;
    }

    bool PlayerKey(Controls::MediaPlayerElement& media, QKeyEvent& e) {
        const auto& player = media.MediaPlayer();
        switch (e.key()) {
        case Qt::Key_F: ToggleFullScreen(); return true;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!player) return false;
            // Kept in the saved state as well as the player, so the next new player and the next
            // run start from it. Steps are clamped: 0.98 plus 0.05 gives 1.0.
            _state.volume = std::clamp(player->Volume() + (e.key() == Qt::Key_Up ? 0.05 : -0.05), 0.0, 1.0);
            player->Volume(_state.volume);
            return true;
        case Qt::Key_M:
            if (!player) return false;
            _state.muted = !player->IsMuted();
            player->IsMuted(_state.muted);
            return true;
        default: return false;
        }
    }

    static System::VirtualKey ToVirtualKey(int key) {
        switch (key) {
        case Qt::Key_Left: return System::VirtualKey::Left;
        case Qt::Key_Right: return System::VirtualKey::Right;
        case Qt::Key_Up: return System::VirtualKey::Up;
        case Qt::Key_Down: return System::VirtualKey::Down;
        case Qt::Key_Return:
        case Qt::Key_Enter: return System::VirtualKey::Enter;
        case Qt::Key_Space: return System::VirtualKey::Space;
        case Qt::Key_Escape: return System::VirtualKey::Escape;
        case Qt::Key_Backspace: return System::VirtualKey::Back;
        default:
            // Qt's codes for A to Z and 0 to 9 equal the virtual key codes, both being the ASCII
            // values, so a cast is enough. Keys not listed become None.
            if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<System::VirtualKey>(key);
            if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<System::VirtualKey>(key);
            return System::VirtualKey::None;
        }
    }

    Async::FireAndForget SuspendThenQuit() {
        if (auto* application = Xaml::Application::Current()) {
            try {
                // The coroutine resumes here when suspension ends, and exit follows whether it
                // succeeded or threw; with no application it is reached at once.
                co_await application->Suspend();
            } catch (...) {
                // Leaving is what the user asked for, whatever suspending did.
            }
        }
        // Not quit(): that asks the windows to close again, and the window refuses until this point.
        QCoreApplication::exit(0);
    }

    WindowOptions _options;
    QBackingStore _store;
    WindowState _state;
    std::shared_ptr<TextEngine> _text;
    std::shared_ptr<FrameClock> _clock;
    PainterRegistry _registry = PainterRegistry::Standard();
    ScaledPictures _pictures;
    Input::PointerTracker _pointer;
    std::weak_ptr<UIElement> _pressed;
    // What is remembered of a shown player between frames. The size is in device pixels, as passed
    // to the player, whereas the area is in window units for repainting.
    struct Watched {
        std::weak_ptr<Platform::Media::Playback::MediaPlayer> player;
        Mvvm::EventToken token{};
        QSize size;
        QRect area;  // in the window, where its picture was painted
    };
    std::vector<Watched> _media;
    std::atomic<bool> _pumpPosted{false};
    struct ThumbDrag {
        // A live viewer here means that a drag is in progress; Move and Release test nothing else.
        // The top is the viewer's upper edge in content coordinates, fixed when the drag starts.
        std::weak_ptr<Controls::ScrollViewer> viewer;
        double top = 0;
    };
    ThumbDrag _thumb;
    std::string _preedit;
    QPointF _touchStart;
    QPointF _touchLast;
    bool _dragging = false;
    bool _updateRequested = false;
    bool _wholeFrame = false;
    QRegion _videoRegion;
    // Set when content has scrolled under the pointer, and consumed by PrepareFrame.
    bool _rehover = false;
    bool _focusVisible = false;
    bool _backPressed = false;
    bool _backHovered = false;
    bool _quitting = false;
    bool _wasMaximised = false;
};

WindowBackend::WindowBackend(int& argc, char** argv, WindowOptions options) {
    // Fontconfig reads its configuration (5 ms and more), then the faces open and the scripts' first lines are
    // laid out: on a thread of their own, beside the application's start and first request.
    _fonts = std::jthread([] { TextEngine().Warm(); });
    _app = std::make_unique<QGuiApplication>(argc, argv);
    // Leaving goes through BeginQuit, which saves state and suspends first, so a closed window
    // must not end the event loop by itself.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    _window = std::make_unique<MainWindow>(std::move(options));
}

WindowBackend::~WindowBackend() {
    // The warming thread is joined first, then the window goes before the application object,
    // because a QWindow needs a living QGuiApplication.
    WaitForFonts();
    _window.reset();
    _app.reset();
}

// A second call does nothing, since a joined thread is no longer joinable; the destructor can
// therefore call it after an earlier wait.
void WindowBackend::WaitForFonts() {
    if (_fonts.joinable()) _fonts.join();
}

void WindowBackend::Show() { _window->Restore(); }

int WindowBackend::Exec() { return QGuiApplication::exec(); }

void WindowBackend::RequestQuit() {
    // Queued on the window's thread, so the request may come from another thread, and BeginQuit
    // runs from the event loop rather than inside the caller.
    QMetaObject::invokeMethod(
        _window.get(), [this] { _window->BeginQuit(); }, Qt::QueuedConnection);
}

QWindow& WindowBackend::Window() { return *_window; }

QImage WindowBackend::Grab(double devicePixelRatio) { return _window->Grab(devicePixelRatio); }

std::uint64_t WindowBackend::FramesRequested() const { return _window->framesRequested; }
std::uint64_t WindowBackend::FramesPainted() const { return _window->framesPainted; }
bool WindowBackend::FramePending() const { return _window->UpdatePending(); }
QRegion WindowBackend::LastPaintedRegion() const { return _window->lastPainted; }

}  // namespace Platform::Windowing
