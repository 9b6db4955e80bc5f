#pragma once

namespace Halvo::Utils::Framework {

// Makes the behaviours and the reorderable list view known to markup under their full names
// ("Halvo.Utils.Framework.UIElementTapCommand"), so that pages can set their attached properties. Repeated calls do nothing more.
void RegisterMarkupTypes();

}  // namespace Halvo::Utils::Framework
