/*
 * Either setter stores its changed flag and compares the pair, so the final state doesn't depend
 * on setting order.
 */
#include "utility/triggers/BoolTypeTrigger.h"

namespace Halvo::CustomTriggers {

void BoolTypeTrigger::BoolValue(bool value) {
    if (_boolValue == value) return;
    _boolValue = value;
    SetActive(_srcValue == _boolValue);
}

void BoolTypeTrigger::SrcValue(bool value) {
    if (_srcValue == value) return;
    _srcValue = value;
    SetActive(_srcValue == _boolValue);
}

}  // namespace Halvo::CustomTriggers
