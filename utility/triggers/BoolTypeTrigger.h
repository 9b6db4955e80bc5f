#pragma once

#include "platform/xaml/VisualState.h"

namespace Halvo::CustomTriggers {

// Active while SrcValue equals BoolValue, once either has changed.
class BoolTypeTrigger : public Platform::Xaml::StateTriggerBase {
public:
    BoolTypeTrigger() = default;

    bool BoolValue() const { return _boolValue; }
    // Evaluates only when the value changes.
    void BoolValue(bool value);
    bool SrcValue() const { return _srcValue; }
    void SrcValue(bool value);

private:
    bool _boolValue = false;
    bool _srcValue = false;
};

}  // namespace Halvo::CustomTriggers
