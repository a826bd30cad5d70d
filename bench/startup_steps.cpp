// Where the game's start-up time goes: starts the game as app/main.cpp does and
// prints the time of each step.
//
//   bench_startup_steps            one start, step by step, until the window is exposed;
//                                  the first use of fonts and pictures is timed on its
//                                  own before the main window, which then finds them ready
//   bench_startup_steps --silent   the same with a sound output that plays nothing
//   bench_startup_steps --at-main  ends on entering main (loading the libraries only)
#include "game/Program.h"
#include "game/frmGameBoard.h"
#include "platform/Fonts.h"
#include "platform/QtSoundOutput.h"
#include "platform/RealEventPump.h"

#include <QApplication>
#include <QAudioDevice>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFontMetrics>
#include <QPixmap>
#include <QElapsedTimer>
#include <QMediaDevices>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace {

class Steps {
public:
    Steps() { clock_.start(); }
    void mark(const std::string& step)
    {
        const double now = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        std::printf("%-44s %8.1f ms  (total %7.1f ms)\n", step.c_str(), now - last_, now);
        last_ = now;
    }

private:
    QElapsedTimer clock_;
    double last_ = 0.0;
};

// Plays nothing: start-up without the sound layer.
class SilentOutput final : public platform::SoundOutput {
public:
    void play(int, const QByteArray&) override {}
    void stop() override {}
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc > 1 && std::strcmp(argv[1], "--at-main") == 0)
        return 0;
    const bool silent = argc > 1 && std::strcmp(argv[1], "--silent") == 0;

    Steps steps;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorrinZibbo"));
    QApplication::setQuitOnLastWindowClosed(false);
    steps.mark("QApplication");

    platform::RealEventPump pump;
    std::unique_ptr<platform::SoundOutput> sound;
    if (silent) {
        sound = std::make_unique<SilentOutput>();
    } else {
        // The first use of the sound layer starts its backend and connects to the server.
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        steps.mark(device.isNull() ? "sound layer (no output device)" : "sound layer (output device found)");
        sound = std::make_unique<platform::QtSoundOutput>();
    }

    // What the main window's controls need first: the game's fonts and its pictures.
    for (const char* name : {"Bookman Old Style", "MS Sans Serif", "Courier New", "Small Fonts"})
        QFontMetrics(platform::gameFont(QString::fromLatin1(name), 8.25, true)).horizontalAdvance(QStringLiteral("Zibbo"));
    steps.mark("fonts: first use of the game's fonts");
    int pictures = 0;
    for (const QString& folder : {QStringLiteral(":/pictures/tiles"), QStringLiteral(":/pictures/buttonbar")}) {
        for (QDirIterator it(folder); it.hasNext();)
            pictures += QPixmap(it.next()).isNull() ? 0 : 1;
    }
    steps.mark("pictures: the board's " + std::to_string(pictures) + " pictures");

    qz::Program program(qz::Services{
        pump,
        *sound,
        QApplication::applicationDirPath(),
        QString(),
        [] { QApplication::exit(0); },
    });
    steps.mark("Program and main window built (the rest)");

    program.start();
    steps.mark(silent ? "start: Load (silent), show" : "start: Load with start-up sound, show");

    QWindow* window = program.board().windowHandle();
    const QDeadlineTimer bound(10000);
    while (window && !window->isExposed() && !bound.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    steps.mark("window exposed");
    program.EndProgram();
    return 0;
}
