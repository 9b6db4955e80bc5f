#pragma once

namespace Halvo::CustomTriggers {

// Makes the triggers known to markup under their full names ("Halvo.CustomTriggers.BoolTypeTrigger"), with
// the properties that take text. Repeated calls do nothing more.
void RegisterMarkupTypes();

}  // namespace Halvo::CustomTriggers
