#pragma once

namespace Platform::ApplicationModel::Core {

// Whether the application's content reaches into the title bar; the window backend reads it when it paints.
class CoreApplicationViewTitleBar {
public:
    bool ExtendViewIntoTitleBar() const { return _extendViewIntoTitleBar; }
    void ExtendViewIntoTitleBar(bool value) { _extendViewIntoTitleBar = value; }

private:
    bool _extendViewIntoTitleBar = false;
};

class CoreApplicationView {
public:
    CoreApplicationViewTitleBar& TitleBar() { return _titleBar; }
    const CoreApplicationViewTitleBar& TitleBar() const { return _titleBar; }

private:
    CoreApplicationViewTitleBar _titleBar;
};

class CoreApplication {
public:
    // The process has one view, which lives as long as the process. UI thread only.
    static CoreApplicationView& GetCurrentView();
};

}  // namespace Platform::ApplicationModel::Core
