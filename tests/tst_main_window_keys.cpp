// The keyboard in the main window: Tab reaches only what the window shows, and
// a paste into the chat box takes whatever the clipboard holds, nothing included.
#include "support/TestProgram.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QSet>
#include <QtTest>

using namespace qz;
using qz::test::TestProgram;

namespace {

// A started program whose main window has the keyboard.
struct Fixture {
    platform::VirtualEventPump pump;
    TestProgram p{pump};

    Fixture()
    {
        p->start();
        QApplication::setActiveWindow(&p.board());
        // Window activation arrives as an event of its own.
        QCoreApplication::processEvents();
    }

    frmGameBoard& f() { return p.board(); }

    // A key as the window system delivers it: to the window with the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(f().windowHandle(), key, modifiers);
    }

    // What the focus visits while `key` is pressed often enough to go round.
    QSet<QWidget*> visited(Qt::Key key)
    {
        QSet<QWidget*> seen;
        for (int i = 0; i < 40; ++i) {
            press(key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
            seen.insert(f().focusWidget());
        }
        return seen;
    }

    QList<QWidget*> chatRow() { return {f().txtMessage, f().cmdReadMessage, f().cmdTestConnection}; }
};

} // namespace

class MainWindowKeys : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void focusGoesOnlyWhereTheWindowShows_data();
    void focusGoesOnlyWhereTheWindowShows();
    void shrinkingTakesTheFocusOutOfTheChatRow();
    void pasteIntoTheChatBox_data();
    void pasteIntoTheChatBox();
};

void MainWindowKeys::cleanup()
{
    QGuiApplication::clipboard()->clear();
}

void MainWindowKeys::focusGoesOnlyWhereTheWindowShows_data()
{
    QTest::addColumn<int>("heightTwips");
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("chatReached");
    QTest::newRow("short, Tab") << int{frmGameBoard::kShortHeightTwips} << Qt::Key_Tab << false;
    QTest::newRow("short, Shift+Tab") << int{frmGameBoard::kShortHeightTwips} << Qt::Key_Backtab << false;
    // Backwards, since a Tab inside the chat box is typed into it.
    QTest::newRow("tall, Shift+Tab") << int{frmGameBoard::kTallHeightTwips} << Qt::Key_Backtab << true;
    // Tall, then short again, as after a linked game's opponent is dropped.
    QTest::newRow("tall, then short") << -1 << Qt::Key_Tab << false;
}

void MainWindowKeys::focusGoesOnlyWhereTheWindowShows()
{
    QFETCH(int, heightTwips);
    QFETCH(Qt::Key, key);
    QFETCH(bool, chatReached);
    Fixture fx;
    frmGameBoard& f = fx.f();
    if (heightTwips < 0) {
        f.setHeightTwips(frmGameBoard::kTallHeightTwips);
        f.setHeightTwips(frmGameBoard::kShortHeightTwips);
    } else {
        f.setHeightTwips(heightTwips);
    }
    const QSet<QWidget*> seen = fx.visited(key);
    QVERIFY(seen.contains(f.cmdAboutBox));
    QVERIFY(seen.contains(f.cmdIpAddress));
    QCOMPARE(seen.contains(f.txtMessage), chatReached);
    QCOMPARE(seen.contains(f.cmdReadMessage), chatReached);
    // Disabled until a linked game is connected.
    QVERIFY(!seen.contains(f.cmdTestConnection));
    for (QWidget* control : seen)
        QVERIFY2(f.isInSight(*control), control->metaObject()->className());
}

void MainWindowKeys::shrinkingTakesTheFocusOutOfTheChatRow()
{
    Fixture fx;
    frmGameBoard& f = fx.f();
    f.setHeightTwips(frmGameBoard::kTallHeightTwips);
    f.cmdTestConnection->setEnabled(true);
    f.txtMessage->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.focusWidget(), f.txtMessage);

    f.setHeightTwips(frmGameBoard::kShortHeightTwips);
    QVERIFY(f.focusWidget());
    QVERIFY(!fx.chatRow().contains(f.focusWidget()));
    QVERIFY(f.isInSight(*f.focusWidget()));
    // Keys typed now reach no chat text.
    fx.press(Qt::Key_X);
    QVERIFY(f.txtMessage->toPlainText().isEmpty());

    // Grown again, every control of the chat row takes the focus as before.
    f.setHeightTwips(frmGameBoard::kTallHeightTwips);
    QCOMPARE(f.txtMessage->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(f.cmdReadMessage->focusPolicy(), Qt::StrongFocus);
    QCOMPARE(f.cmdTestConnection->focusPolicy(), Qt::StrongFocus);
    const QSet<QWidget*> seen = fx.visited(Qt::Key_Backtab);
    for (QWidget* control : fx.chatRow())
        QVERIFY2(seen.contains(control), control->metaObject()->className());
}

void MainWindowKeys::pasteIntoTheChatBox_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("expected");
    // An empty X clipboard offers data without a single format.
    QTest::newRow("data without formats") << QStringLiteral("<no formats>") << QStringLiteral("Hi ");
    QTest::newRow("cleared") << QString() << QStringLiteral("Hi ");
    QTest::newRow("text") << QStringLiteral("there \u00e9\u20ac ") << QStringLiteral("Hi there \u00e9\u20ac there \u00e9\u20ac ");
}

void MainWindowKeys::pasteIntoTheChatBox()
{
    QFETCH(QString, clipboard);
    QFETCH(QString, expected);
    Fixture fx;
    frmGameBoard& f = fx.f();
    f.setHeightTwips(frmGameBoard::kTallHeightTwips);
    f.txtMessage->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.txtMessage, QStringLiteral("Hi "));
    if (clipboard == QStringLiteral("<no formats>"))
        QGuiApplication::clipboard()->setMimeData(new QMimeData);
    else if (clipboard.isEmpty())
        QGuiApplication::clipboard()->clear();
    else
        QGuiApplication::clipboard()->setText(clipboard);

    // Both keys that paste.
    fx.press(Qt::Key_V, Qt::ControlModifier);
    fx.press(Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(f.txtMessage->toPlainText(), expected);
}

QTEST_MAIN(MainWindowKeys)
#include "tst_main_window_keys.moc"
