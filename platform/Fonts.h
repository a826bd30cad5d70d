#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The game names its fonts as the traditional Windows ones; these map them to the
// free fonts the setup installs (URW Bookman, Liberation Sans and Mono).
// Sizes are points at 96 dots an inch, so they come out the same on any screen.
QFont gameFont(const QString& name, double points, bool bold);

// Pixels between the lines of 8.25-point Bookman Old Style, the face the
// game's texts were set for; URW Bookman spaces its lines wider.
constexpr int kBookmanLineSpacing = 13;

} // namespace platform
