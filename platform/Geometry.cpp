/*
 * Sets a widget's geometry from twips or pixels; each twip value is cut to whole pixels
 * separately, so 100 gives 6.
 */
#include "platform/Geometry.h"

#include <QWidget>

namespace platform {

void placeTwips(QWidget& widget, int left, int top, int width, int height)
{
    widget.setGeometry(pixels(left), pixels(top), pixels(width), pixels(height));
}

void placePixels(QWidget& widget, int left, int top, int width, int height)
{
    widget.setGeometry(left, top, width, height);
}

} // namespace platform
