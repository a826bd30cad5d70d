#include "game/Program.h"
#include "platform/QtSoundOutput.h"
#include "platform/RealEventPump.h"

#include <QApplication>
#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// What Qt says while it opens the display is held back: when it fails, the
// player gets one line from us instead of Qt's three and an abort.
struct HeldMessage {
    QtMsgType type;
    QByteArray file;
    int line;
    QByteArray function;
    QByteArray category;
    QString text;
};

std::vector<HeldMessage> heldMessages;

void holdStartUpMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtFatalMsg) {
        const QByteArray display = qgetenv("DISPLAY");
        if (display.isEmpty())
            std::fputs("QuorrinZibbo: no display to show the game on\n", stderr);
        else
            std::fprintf(stderr, "QuorrinZibbo: no display to show the game on (cannot open display \"%s\")\n",
                         display.constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
}

void releaseStartUpMessages(QtMessageHandler handler)
{
    for (const HeldMessage& held : heldMessages) {
        const QMessageLogContext context(held.file.constData(), held.line, held.function.constData(),
                                         held.category.constData());
        handler(held.type, context, held.text);
    }
    heldMessages.clear();
}

} // namespace

int main(int argc, char* argv[])
{
    const QtMessageHandler qtHandler = qInstallMessageHandler(holdStartUpMessage);
    QApplication app(argc, argv);
    qInstallMessageHandler(qtHandler);
    releaseStartUpMessages(qtHandler);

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
