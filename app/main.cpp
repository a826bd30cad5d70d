#include "game/Program.h"
#include "platform/QtSoundOutput.h"
#include "platform/RealEventPump.h"

#include <QApplication>
#include <QStringList>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorrinZibbo"));
    // The main window's closing ends the program, not the last window's.
    QApplication::setQuitOnLastWindowClosed(false);

    platform::RealEventPump pump;
    platform::QtSoundOutput sound;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    qz::Program program(qz::Services{
        pump,
        sound,
        QApplication::applicationDirPath(),
        arguments.join(QLatin1Char(' ')),
        [] { QApplication::exit(0); },
    });
    program.start();
    return QApplication::exec();
}
