#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QRectF>

#include "platform/window/TextEngine.h"
#include "platform/window/Theme.h"
#include "platform/xaml/InputInjector.h"
#include "platform/xaml/UIElement.h"

namespace Platform::Windowing {

// What painting one frame needs to know besides the tree: states, time, and whether to come back.
struct PaintState {
    const Theme& theme = Theme::Default();
    TextEngine* text = nullptr;
    const Xaml::Input::PointerTracker* pointer = nullptr;
    const Xaml::UIElement* pressed = nullptr;
    const Xaml::UIElement* focused = nullptr;
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    double devicePixelRatio = 1;
    // Text an input method is composing for the focused text field, shown at its caret until committed.
    std::string preedit;
    // Set by painters of things that move on their own (the progress ring).
    bool wantsAnotherFrame = false;
    // Media elements seen in this frame, with their rectangles in device pixels.
    std::vector<std::pair<const Xaml::UIElement*, QRect>> mediaRects;
    // Device pixel ratio aware picture scaling, kept between frames by the owner.
    std::function<const QImage&(const QImage& source, QSize deviceSize)> scaled;

    bool IsHovered(const Xaml::UIElement& element) const { return pointer && pointer->IsHovered(element); }
};

// Draws one kind of element in its own coordinates: under its children, then over them.
class ElementPainter {
public:
    virtual ~ElementPainter() = default;
    virtual void PaintUnder(const Xaml::UIElement&, QPainter&, PaintState&) const {}
    virtual void PaintOver(const Xaml::UIElement&, QPainter&, PaintState&) const {}
};

// One painter per element kind, found by the element's type: the first registered kind it is (register the
// derived kinds before their bases); kinds without one draw nothing of their own.
class PainterRegistry {
public:
    template <class T>
    void Register(std::shared_ptr<const ElementPainter> painter) {
        _kinds.push_back({[](const Xaml::UIElement& e) { return dynamic_cast<const T*>(&e) != nullptr; }, std::move(painter)});
        _byType.clear();
    }
    const ElementPainter* Find(const Xaml::UIElement& element) const;

    // The painters of every element kind the application's markup uses.
    static PainterRegistry Standard();

private:
    struct Kind {
        std::function<bool(const Xaml::UIElement&)> matches;
        std::shared_ptr<const ElementPainter> painter;
    };
    std::vector<Kind> _kinds;
    mutable std::unordered_map<std::type_index, const ElementPainter*> _byType;
};

// Paints a tree: each element at its layout place moved by its composition offset, with its opacity (the
// composition visual's when it has one), clipped where it clips, skipping what lies outside the clip.
void PaintTree(const Xaml::UIElement& root, QPainter& painter, const PainterRegistry& registry, PaintState& state,
               const QRectF& clip);

}  // namespace Platform::Windowing
