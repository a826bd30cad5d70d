#pragma once

class QWidget;

namespace platform {

constexpr int kTwipsPerPixel = 15;
// The border and title bar that an outer window size includes.
constexpr int kFrameWidthTwips = 120;
constexpr int kFrameHeightTwips = 435;

constexpr int pixels(int twipsValue) { return twipsValue / kTwipsPerPixel; }
constexpr int twips(int pixelsValue) { return pixelsValue * kTwipsPerPixel; }

void placeTwips(QWidget& widget, int left, int top, int width, int height);
void placePixels(QWidget& widget, int left, int top, int width, int height);

} // namespace platform
