#include "game/Program.h"
#include "platform/QtSoundOutput.h"
#include "platform/RealEventPump.h"

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstdlib>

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
        [&pump] {
            // Closed from inside a wait (a pause, a modal window, a pass over
            // pending events in a handler), the handler that waited must not go
            // on: the program ends here. Nothing is left to save, and the sound
            // has already been stopped.
            if (pump.waitDepth() > 0) {
                std::fflush(nullptr);
                std::_Exit(0);
            }
            QApplication::exit(0);
        },
    });
    program.start();
    return QApplication::exec();
}
