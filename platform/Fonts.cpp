/*
 * Builds a font from a requested name, with Liberation Sans for names it does not map, and a point
 * size turned into whole pixels.
 */
#include "platform/Fonts.h"

#include <cmath>

namespace platform {

QFont gameFont(const QString& name, double points, bool bold)
{
    QString family = QStringLiteral("Liberation Sans");
    if (name == QLatin1String("Bookman Old Style"))
        family = QStringLiteral("URW Bookman");
    else if (name == QLatin1String("Courier New"))
        family = QStringLiteral("Liberation Mono");
    QFont font(family);
    // 8.25 points give 8.25 * 96 / 72 = 11 pixels.
    font.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace platform
