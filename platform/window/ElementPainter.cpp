/*
 * Draws a tree of UI elements with QPainter. PaintTree starts at the root; PaintElement applies an
 * element's offset, opacity and clip, looks up the painter for its type, then runs PaintUnder, the
 * children and PaintOver in that order. The painters hold no state: they read theme, focus, press
 * and pointer from the shared PaintState, and some write back to it, to ask for another frame or
 * to record where media lies. As the QPainter is already moved to the element, they draw with its
 * top left corner as the origin.
 */
#include "platform/window/ElementPainter.h"

#include <algorithm>
#include <cmath>

#include <QPainterPath>

#include "platform/xaml/AdControl.h"
#include "platform/xaml/AutoSuggestBox.h"
#include "platform/xaml/Clipping.h"
#include "platform/xaml/ElementCompositionPreview.h"
#include "platform/xaml/Image.h"
#include "platform/xaml/ImageEx.h"
#include "platform/xaml/ListViewBase.h"
#include "platform/xaml/MediaPlayerElement.h"
#include "platform/xaml/Page.h"
#include "platform/xaml/Panel.h"
#include "platform/xaml/Pivot.h"
#include "platform/xaml/ProgressRing.h"
#include "platform/xaml/ScrollViewer.h"
#include "platform/xaml/SplitView.h"
#include "platform/xaml/TextBlock.h"
#include "platform/xaml/ToggleButton.h"

namespace Platform::Windowing {

using namespace Platform::Xaml;
using namespace Platform::Xaml::Controls;

namespace {

// Starts at zero, not at the layout slot's position, since PaintElement has already translated the
// painter.
QRectF Bounds(const UIElement& e) { return {0, 0, e.RenderSize().Width, e.RenderSize().Height}; }

void FocusRing(const UIElement& e, QPainter& p, const PaintState& s) {
    if (s.focused != &e) return;
    QPen pen(s.theme.accent, s.theme.focusRing);
    pen.setJoinStyle(Qt::MiterJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // A pen straddles the line it draws, so the rectangle shrinks by half the pen's width. A ring
    // of 2 moves in by 1 and stays wholly inside the element, where its clip cannot cut it.
    const double half = s.theme.focusRing / 2;
    p.drawRect(Bounds(e).adjusted(half, half, -half, -half));
}

// The press is on the element itself or on something inside it.
bool PressedWithin(const UIElement& e, const PaintState& s) {
    // Walks from the pressed element up to the root, so a press on a text inside a button counts
    // for the button. With nothing pressed the loop does not run.
    for (const UIElement* a = s.pressed; a; a = a->VisualParent()) {
        if (a == &e) return true;
    }
    return false;
}

class PagePainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override { p.fillRect(Bounds(e), s.theme.page); }
};

class TextBlockPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        // The cast is unchecked, so this painter may be registered only for TextBlock and types
        // derived from it. The other painters' static casts ask the same of their types.
        const auto& block = static_cast<const TextBlock&>(e);
        s.text->Draw(p, block.Text(), block.FontSize(), Bounds(e), s.theme.text);
    }
};

class PicturePainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& image = static_cast<const Toolkit::Uwp::UI::Controls::ImageEx&>(e);
        const QRectF box = Bounds(e);
        if (box.isEmpty()) return;
        const auto& picture = image.Picture();
        if (!picture) return;
        // Until the picture is open its box is filled with a flat colour, a separate one for
        // failure. The null test also keeps a source of zero width or height away from the
        // divisions below.
        if (picture->State() != Imaging::PictureState::Opened || picture->Image().isNull()) {
            p.fillRect(box, picture->State() == Imaging::PictureState::Failed ? s.theme.pictureFailed : s.theme.placeholder);
            return;
        }
        // Uniform: the whole picture, as large as fits, centred.
        const QImage& source = picture->Image();
        // The smaller ratio makes both sides fit. A 400 by 200 picture in a 100 by 100 box has the
        // ratios 0.25 and 0.5; 0.25 gives 100 by 50, placed 25 from the top.
        const double scale = std::min(box.width() / source.width(), box.height() / source.height());
        const QSizeF size(source.width() * scale, source.height() * scale);
        const QRectF target(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                            size.width(), size.height());
        // The size in device pixels: 100 by 50 at a ratio of 1.5 asks for 150 by 75. At least 1
        // each way, as a very thin picture would otherwise round to zero.
        const QSize device(std::max(1, static_cast<int>(std::lround(size.width() * s.devicePixelRatio))),
                           std::max(1, static_cast<int>(std::lround(size.height() * s.devicePixelRatio))));
        // The scaler is optional; without it QPainter fits the source into the target while
        // drawing.
        if (s.scaled) {
            p.drawImage(target, s.scaled(source, device));
        } else {
            p.drawImage(target, source);
        }
    }
};

class SelectorItemPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        // A press wins over hovering, since the pointer is usually over the pressed item as well.
        if (PressedWithin(e, s)) {
            p.fillRect(Bounds(e), s.theme.pressed);
        } else if (s.IsHovered(e)) {
            p.fillRect(Bounds(e), s.theme.hover);
        }
    }
    void PaintOver(const UIElement& e, QPainter& p, PaintState& s) const override { FocusRing(e, p, s); }
};

class ButtonPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& button = static_cast<const Primitives::ButtonBase&>(e);
        QColor face = s.theme.buttonFace;
        // Toggle buttons share this painter. A checked one starts from the accent colour; the
        // undetermined state, which has no value, counts as unchecked.
        if (const auto* toggle = dynamic_cast<const Primitives::ToggleButton*>(&e);
            toggle && toggle->IsChecked().value_or(false)) {
            face = s.theme.accent;
        }
        // Disabled comes before pressed and hovered, so a disabled button does not react to the
        // pointer. It fades whichever face was chosen, so a checked one still shows a faint
        // accent.
        if (!button.IsEnabled()) {
            face.setAlpha(90);
        } else if (PressedWithin(e, s)) {
            face = s.theme.buttonPressed;
        } else if (s.IsHovered(e)) {
            // A checked button keeps its accent, only lighter, so that hovering does not hide its
            // state.
            face = face == s.theme.accent ? face.lighter(115) : s.theme.buttonHover;
        }
        p.setPen(Qt::NoPen);
        p.setBrush(face);
        p.drawRoundedRect(Bounds(e), 2, 2);
    }
    void PaintOver(const UIElement& e, QPainter& p, PaintState& s) const override { FocusRing(e, p, s); }
};

class ScrollViewerPainter final : public ElementPainter {
public:
    // Painted after the children, so the bar lies on top of the scrolled content.
    void PaintOver(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& viewer = static_cast<const ScrollViewer&>(e);
        // Nothing to scroll means no bar, and both values divide below, so neither may be zero.
        if (viewer.ScrollableHeight() <= 0 || viewer.ExtentHeight() <= 0) return;
        const QRectF box = Bounds(e);
        const double width = s.IsHovered(e) ? s.theme.scrollBarWide : s.theme.scrollBarThin;
        // The bar's share of the height is the visible share of the content: a viewport of 500 in
        // an extent of 2000 gives 125 in a box of 500. The minimum of 24 keeps the bar visible for
        // very long content.
        const double length = std::max(24.0, box.height() * viewer.ViewportHeight() / viewer.ExtentHeight());
        // The offset is scaled to the room the bar has left, not to the box, so the bar ends at
        // the bottom edge at full scroll even when its length was raised to 24. With length 125 in
        // 500, an offset of 750 out of 1500 gives 375 * 0.5 = 187.5.
        const double top = (box.height() - length) * (viewer.VerticalOffset() / viewer.ScrollableHeight());
        p.setPen(Qt::NoPen);
        p.setBrush(s.theme.scrollBar);
        p.drawRoundedRect(QRectF(box.right() - width - 2, top, width, length), width / 2, width / 2);
    }
};

class AutoSuggestBoxPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& box = static_cast<const AutoSuggestBox&>(e);
        const QRectF field = Bounds(e).adjusted(4, 2, -4, -2);
        const bool focused = s.focused == &e;
        p.setBrush(s.theme.fieldFace);
        p.setPen(QPen(focused ? s.theme.accent : (s.IsHovered(e) ? s.theme.text : s.theme.fieldBorder), focused ? 2 : 1));
        p.drawRoundedRect(field.adjusted(0.5, 0.5, -0.5, -0.5), 2, 2);
        const double size = 14;
        // A fixed sample with a tall and a descending letter gives the line height, so the text
        // does not move up or down as its letters change.
        const auto line = s.text->Measure("Ag", size);
        const QRectF textBox(field.x() + s.theme.fieldPadding, field.y() + (field.height() - line.Height) / 2,
                             field.width() - 2 * s.theme.fieldPadding, line.Height);
        p.save();
        // Keeps long text inside the field; the restore at the end removes this clip again.
        p.setClipRect(field, Qt::IntersectClip);
        const std::string before = box.TextBeforeCaret();
        // Text being composed belongs to the focused field, so other boxes ignore it.
        const std::string composing = focused ? s.preedit : std::string();
        const std::string text = box.Text();
        // Puts the composed text at the caret for display only; the box's own text is not changed.
        // With "ab" before the caret, "cd" after it and "x" composed, "abxcd" is shown. This needs
        // TextBeforeCaret to be a prefix of Text, because its length is the cut position.
        const std::string shown = before + composing + text.substr(before.size());
        // Tests the combined text, so the placeholder goes away as soon as composing starts, even
        // while the box itself is empty.
        if (shown.empty()) {
            s.text->Draw(p, box.PlaceholderText(), size, textBox, s.theme.secondaryText);
        } else {
            s.text->Draw(p, shown, size, textBox, s.theme.text);
        }
        if (!composing.empty()) {
            // The underline covers just the composed part, measured as the difference of two
            // advances from the start of the text.
            const double from = s.text->Advance(before, size);
            const double to = s.text->Advance(before + composing, size);
            p.fillRect(QRectF(textBox.x() + from, textBox.bottom() - 1, to - from, 1), s.theme.text);
        }
        if (focused) {
            // The caret follows the composed text and is held at the right edge when the text is
            // wider than the box.
            const double x = textBox.x() + std::min(textBox.width(), s.text->Advance(before + composing, size));
            p.setPen(QPen(s.theme.text, 1));
            p.drawLine(QPointF(x + 0.5, textBox.top()), QPointF(x + 0.5, textBox.bottom()));
        }
        p.restore();
    }
};

class PivotPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& pivot = static_cast<const Pivot&>(e);
        const auto rects = pivot.HeaderRects();
        for (std::size_t i = 0; i < rects.size(); ++i) {
            const Rect& r = rects[i];
            const bool selected = static_cast<std::int32_t>(i) == pivot.SelectedIndex();
            const QRectF header(r.X, r.Y, r.Width, r.Height);
            if (s.IsHovered(e) && s.pointer) {
                const Point at = s.pointer->Position();
                // HeaderIndexAt takes coordinates of the pivot, while the pointer's are those of
                // the root, so the pivot's origin is subtracted: a pointer at 120, 60 over a pivot
                // at 100, 40 asks for 20, 20. Over the pivot's content no header matches and none
                // lights up.
                const Point origin = e.TransformToVisual(nullptr).TransformPoint({0, 0});
                if (pivot.HeaderIndexAt({at.X - origin.X, at.Y - origin.Y}) == static_cast<std::int32_t>(i))
                    p.fillRect(header, s.theme.hover);
            }
            const auto line = s.text->Measure(pivot.HeaderText(i), Pivot::HeaderFontSize);
            const QRectF textBox(header.x() + Pivot::HeaderPadding, header.y() + (header.height() - line.Height) / 2,
                                 header.width() - 2 * Pivot::HeaderPadding, line.Height);
            s.text->Draw(p, pivot.HeaderText(i), Pivot::HeaderFontSize, textBox, selected ? s.theme.text : s.theme.secondaryText);
            // The mark is as wide as the text box, not the whole header, and sits on the header's
            // lowest 3 units.
            if (selected) p.fillRect(QRectF(textBox.x(), header.bottom() - 3, textBox.width(), 3), s.theme.accent);
        }
    }
    void PaintOver(const UIElement& e, QPainter& p, PaintState& s) const override { FocusRing(e, p, s); }
};

class ProgressRingPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& ring = static_cast<const ProgressRing&>(e);
        if (!ring.IsActive()) return;
        const QRectF box = Bounds(e);
        // Takes 3 units off each side of the shorter dimension, because the strokes straddle the
        // circle; a 50 by 40 box gives a circle of 34.
        const double side = std::min(box.width(), box.height()) - 6;
        if (side <= 0) return;
        const QRectF circle(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s.now.time_since_epoch()).count();
        // The angle comes from the clock, one turn a second, so the speed does not depend on how
        // often frames are drawn. At 250 ms into a second it is 90 degrees.
        const int start = static_cast<int>((ms % 1000) * 360 / 1000);
        // A dark track under the arc keeps it visible over any picture.
        p.setPen(QPen(QColor(0, 0, 0, 120), 7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
        QPen pen(s.theme.accent, 4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        // Qt counts in sixteenths of a degree and anticlockwise, so the negative start makes the
        // ring turn clockwise. The arc spans 100 degrees.
        p.drawArc(circle, -start * 16, 100 * 16);
        // Keeps the animation going; an inactive ring returned earlier and asks for no frame.
        s.wantsAnotherFrame = true;
    }
};

class MediaPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const QRectF box = Bounds(e);
        // Stays visible as bars beside a fitted frame, and fills the box while there is no frame.
        p.fillRect(box, Qt::black);
        const auto& player = static_cast<const MediaPlayerElement&>(e).MediaPlayer();
        if (const auto frame = player ? player->CurrentVideoFrame() : std::nullopt; frame && frame->pixels && frame->width > 0) {
            // The frame keeps the pixels alive while the image that borrows them is drawn.
            const QImage image(frame->pixels->data(), frame->width, frame->height, frame->stride, QImage::Format_RGB32);
            // A frame of the last size while a new one is on its way: fitted, never stretched.
            const double scale = std::min(box.width() / frame->width, box.height() / frame->height);
            const QSizeF size(frame->width * scale, frame->height * scale);
            p.drawImage(QRectF(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                               size.width(), size.height()),
                        image);
        }
        // Recorded with or without a frame. The transform leads from the element to the window in
        // logical units, and the ratio then to device pixels: x 10.5 at a ratio of 2 becomes 21.
        // Entries are appended, so a state used for a second frame still holds the first one's
        // unless they are cleared.
        const QRectF device = p.transform().mapRect(box);
        s.mediaRects.emplace_back(&e, QRect(static_cast<int>(std::lround(device.x() * s.devicePixelRatio)),
                                            static_cast<int>(std::lround(device.y() * s.devicePixelRatio)),
                                            static_cast<int>(std::lround(device.width() * s.devicePixelRatio)),
                                            static_cast<int>(std::lround(device.height() * s.devicePixelRatio))));
    }
};

class GridPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        // A panel draws nothing, except the root of a split view's open pane, which has the pane's background.
        const auto* split = dynamic_cast<const SplitView*>(e.VisualParent());
        // The pane is recognised by identity, since another child of the split view would have the
        // same parent.
        if (split && split->IsPaneOpen() && split->Pane().get() == &e) p.fillRect(Bounds(e), s.theme.pane);
    }
};

// Only while an advertisement shows: its area, marked as such (the ad source gives no picture to show).
class AdPainter final : public ElementPainter {
public:
    void PaintUnder(const UIElement& e, QPainter& p, PaintState& s) const override {
        const auto& ad = static_cast<const Advertising::WinRT::UI::AdControl&>(e);
        if (!ad.Banner().IsShowingAd()) return;
        const QRectF box = Bounds(e);
        p.fillRect(box, s.theme.pane);
        p.setPen(QPen(s.theme.fieldBorder, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box.adjusted(0.5, 0.5, -0.5, -0.5));
        s.text->Draw(p, "Advertisement", 12, QRectF(box.x() + 8, box.y() + 6, box.width() - 16, 17), s.theme.secondaryText);
    }
};

}  // namespace

// The answer is remembered by the element's exact run-time type, including a null for types
// without a painter, so the search through the kinds runs once per type. This needs matches to
// depend on the type alone, not on an element's current state. The first matching kind wins.
const ElementPainter* PainterRegistry::Find(const UIElement& element) const {
    const std::type_index type(typeid(element));
    if (const auto it = _byType.find(type); it != _byType.end()) return it->second;
    const ElementPainter* found = nullptr;
    for (const auto& kind : _kinds) {
        if (kind.matches(element)) {
            found = kind.painter.get();
            break;
        }
    }
    _byType.emplace(type, found);
    return found;
}

// An element that matches none of these gets no painter; PaintElement then draws just its
// children.
PainterRegistry PainterRegistry::Standard() {
    PainterRegistry registry;
    registry.Register<Page>(std::make_shared<PagePainter>());
    registry.Register<TextBlock>(std::make_shared<TextBlockPainter>());
    registry.Register<Toolkit::Uwp::UI::Controls::ImageEx>(std::make_shared<PicturePainter>());
    registry.Register<Primitives::SelectorItem>(std::make_shared<SelectorItemPainter>());
    registry.Register<Primitives::ButtonBase>(std::make_shared<ButtonPainter>());
    registry.Register<ScrollViewer>(std::make_shared<ScrollViewerPainter>());
    registry.Register<AutoSuggestBox>(std::make_shared<AutoSuggestBoxPainter>());
    registry.Register<Pivot>(std::make_shared<PivotPainter>());
    registry.Register<ProgressRing>(std::make_shared<ProgressRingPainter>());
    registry.Register<MediaPlayerElement>(std::make_shared<MediaPainter>());
    registry.Register<Advertising::WinRT::UI::AdControl>(std::make_shared<AdPainter>());
    registry.Register<Grid>(std::make_shared<GridPainter>());
    return registry;
}

namespace {

// On entry the painter stands at the parent's origin, to which the layout slot is relative. The
// clip is in window coordinates and is passed by value, so narrowing it for one child does not
// touch its siblings.
void PaintElement(const UIElement& e, QPainter& p, const PainterRegistry& registry, PaintState& s, QRectF clip) {
    if (e.Visibility() == Visibility::Collapsed) return;
    const Rect slot = e.LayoutSlot();
    double dx = slot.X;
    double dy = slot.Y;
    double opacity = e.Opacity();
    // A composition visual moves the element on top of its layout position, so a slot at 100 with
    // an offset of -30 is drawn at 70. Its opacity replaces the element's own and is not
    // multiplied with it.
    if (const auto visual = Hosting::ElementCompositionPreview::TryGetElementVisual(e)) {
        dx += visual->Offset().X;
        dy += visual->Offset().Y;
        opacity = visual->Opacity();
    }
    // Opacity multiplies down the tree, so the children would be invisible too and the whole
    // branch is left out.
    if (opacity <= 0.001) return;
    const QRectF local(0, 0, slot.Width, slot.Height);
    // Mapped before the painter moves, hence the explicit shift by dx and dy.
    const QRectF inWindow = p.transform().mapRect(local.translated(dx, dy));
    const bool clips = ClipsToBounds(e);
    // Elements with a size that lie wholly outside the clip draw nothing; empty ones may still hold overflow.
    if (!local.isEmpty() && !inWindow.intersects(clip) && clips) return;
    // Without clipping, children may reach outside their parent into the visible area, so such an
    // element is skipped only when it has none.
    if (!local.isEmpty() && !inWindow.intersects(clip) && e.VisualChildCount() == 0) return;

    p.save();
    p.translate(dx, dy);
    // setOpacity replaces the current value, so the parent's is multiplied in: 0.5 inside 0.8
    // gives 0.4.
    if (opacity < 0.999) p.setOpacity(p.opacity() * opacity);
    if (clips) {
        p.setClipRect(local, Qt::IntersectClip);
        // Children are then tested against the part that is really visible, which lets whole
        // branches in a long scrolled list be skipped.
        clip = clip.intersected(inWindow);
    }
    const ElementPainter* painter = registry.Find(e);
    if (painter) painter->PaintUnder(e, p, s);
    const std::size_t count = e.VisualChildCount();
    if (count > 0) {
        std::vector<const UIElement*> children;
        children.reserve(count);
        for (std::size_t i = 0; i < count; ++i) children.push_back(e.VisualChild(i).get());
        // The sort must be stable: children with equal Z-index keep their tree order, so the later
        // one covers the earlier. Indexes 1, 0, 0 paint the second child, the third, then the
        // first. Sorting a separate list leaves the tree itself unchanged.
        std::stable_sort(children.begin(), children.end(),
                         [](const UIElement* a, const UIElement* b) { return Canvas::GetZIndex(*a) < Canvas::GetZIndex(*b); });
        for (const UIElement* child : children) PaintElement(*child, p, registry, s, clip);
    }
    // Runs after the children and inside the same clip and opacity, so focus rings and scroll bars
    // are not covered by the content.
    if (painter) painter->PaintOver(e, p, s);
    p.restore();
}

}  // namespace

// The clip must be in the coordinates that the painter's transform at this moment maps to, as
// element rectangles are mapped by it before being compared.
void PaintTree(const UIElement& root, QPainter& painter, const PainterRegistry& registry, PaintState& state, const QRectF& clip) {
    PaintElement(root, painter, registry, state, clip);
}

}  // namespace Platform::Windowing
