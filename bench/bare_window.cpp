// The yardstick for the game's start-up: a bare Qt window of the game's size.
//
//   bench_bare_window                   shows the window until it is closed
//   bench_bare_window --quit-when-shown quits as soon as the window is shown
//   bench_bare_window --with-text       the same window with one line of text, which
//                                       costs the start of the font system as well
//   bench_bare_window --at-main         ends on entering main (loading cost only)
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>
#include <cstring>

namespace {

// The main window's outer size is 7305 × 6350 twips with a frame of 120 × 435
// twips, at 15 twips to the pixel.
constexpr int kInnerWidth = (7305 - 120) / 15;
constexpr int kInnerHeight = (6350 - 435) / 15;

class BareWindow : public QWidget {
public:
    explicit BareWindow(bool quitWhenShown) : quitWhenShown_(quitWhenShown) {}

protected:
    bool event(QEvent* e) override
    {
        // Exposed is when it really shows on the screen.
        if (e->type() == QEvent::Expose && quitWhenShown_)
            QTimer::singleShot(0, qApp, &QApplication::quit);
        return QWidget::event(e);
    }

private:
    bool quitWhenShown_;
};

} // namespace

int main(int argc, char* argv[])
{
    const bool atMain = argc > 1 && std::strcmp(argv[1], "--at-main") == 0;
    if (atMain)
        return 0;
    const bool quitWhenShown = argc > 1 && std::strcmp(argv[1], "--quit-when-shown") == 0;
    const bool withText = argc > 1 && std::strcmp(argv[1], "--with-text") == 0;
    QApplication app(argc, argv);
    BareWindow window(quitWhenShown);
    window.setWindowTitle(withText ? QStringLiteral("BARE WINDOW WITH TEXT") : QStringLiteral("BARE WINDOW"));
    if (withText)
        (new QLabel(QStringLiteral("Quorrin' Zibbo"), &window))->move(10, 10);
    window.setFixedSize(kInnerWidth, kInnerHeight);
    window.show();
    return QApplication::exec();
}
