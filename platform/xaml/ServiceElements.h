#pragma once

namespace Platform::Xaml::Markup {

// Makes the elements over the media, advertising, picture and composition services known to markup:
// "MediaPlayerElement", "Microsoft.Advertising.WinRT.UI.AdControl" and
// "Microsoft.Toolkit.Uwp.UI.Controls.ImageEx", and addresses given for an ImageSource load their pictures
// (Media::Imaging::BitmapImage). Call it once before the first markup that uses them; later calls do nothing.
void RegisterServiceElements();

namespace Detail {
// Each element's own part, in its own source file.
void RegisterMediaPlayerElement();
void RegisterAdControl();
void RegisterImageEx();
void RegisterBitmapImage();
}  // namespace Detail

}  // namespace Platform::Xaml::Markup
