#pragma once

#include <QByteArray>
#include <QString>

namespace platform {

// The single-byte code page of the wire and the profile file: Windows-1252.
QByteArray toCp1252(const QString& text);
QString fromCp1252(const QByteArray& bytes);

} // namespace platform
