#pragma once

namespace Quillora::Converters {

// Makes the converter known to markup as "Quillora.Converters.BooleanToVisibilityConverter".
void RegisterMarkupTypes();

}  // namespace Quillora::Converters
