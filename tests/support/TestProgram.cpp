/*
 * Builds a Program from services meant for tests, its own temporary folder and the recording sound
 * output, and adds whole-file helpers for the suites.
 */
#include "support/TestProgram.h"

#include <QDir>
#include <QFile>

namespace qz::test {

TestProgram::TestProgram(platform::VirtualEventPump& pump, QString commandLine,
                         const std::function<void(Services&)>& adjust)
{
    Services services{pump, sound, dir.path(), std::move(commandLine), [this] { ++endCount; }};
    // Has to run before the move below, which hands the services over to Program.
    if (adjust)
        adjust(services);
    program = std::make_unique<Program>(std::move(services));
}

TestProgram::~TestProgram() = default;

QString TestProgram::iniPath() const
{
    return QDir(dir.path()).filePath(QStringLiteral("QuorrinZibbo.ini"));
}

void writeFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(text);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads the same as an empty one.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace qz::test
