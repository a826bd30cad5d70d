// The about box: its text, and the three ways it closes.
#include "records/RecordsControls.h"
#include "records/SoundEffects.h"
#include "records/frmAbout.h"
#include "support/TestProgram.h"

#include <QApplication>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

using namespace qz;
using qz::test::TestProgram;

namespace {

// A started program with its about box opened by the main window's button.
struct Fixture {
    // Declared before p, which is built on it, so the pump also outlives p.
    platform::VirtualEventPump pump;
    TestProgram p{pump};

    Fixture()
    {
        p->start();
        settle();
    }

    // Window activation arrives as an event of its own.
    void settle() { QCoreApplication::processEvents(); }

    // Clears the recorded sounds first, so whatever played holds afterwards came from this click
    // or later. The pointer returned is a plain one; a test that closes the box should hold it in
    // a QPointer.
    frmAbout* open()
    {
        p.sound.played.clear();
        QTest::mouseClick(p.board().cmdAboutBox, Qt::LeftButton);
        settle();
        return p->records().about;
    }
};

// The text starts with a line break, so splitting it at line breaks gives an empty first entry. It
// has no break at the end, or there would be a fifth entry.
const QStringList kAboutLines = {
    QString(),
    QStringLiteral("            Quorrin' Zibbo ver 1.01"),
    QStringLiteral("          Game design and programming:"),
    QStringLiteral("         The Quorrin' Zibbo team"),
};

} // namespace

// Each test builds its own Fixture, so no box, text or recorded sound carries over from one to the
// next.
class AboutBox : public QObject {
    Q_OBJECT
private slots:
    void opensModelessWithItsText();
    void textCannotBeEdited();
    void closes_data();
    void closes();
    void eachOpeningBuildsItAfresh();
    void aboutButtonWhileOpenKeepsOneBox();
};

void AboutBox::opensModelessWithItsText()
{
    Fixture f;
    frmAbout* box = f.open();
    QVERIFY(box);
    QCOMPARE(f.p.sound.played, std::vector<int>{Sfx::SoftPop});
    QVERIFY(box->isVisible());
    QCOMPARE(box->windowModality(), Qt::NonModal);
    QCOMPARE(box->windowTitle(), QStringLiteral(" About Quorrin' Zibbo"));
    // Sizes are written in units of 15 to the pixel: 5565 / 15 = 371 wide and 4080 / 15 = 272
    // high.
    QCOMPARE(box->size(), QSize(5565 / 15, 4080 / 15));
    QVERIFY(!box->windowIcon().isNull());
    QVERIFY(!(box->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The box is centred as if it were 8 pixels wider (120 / 15) and 29 higher (435 / 15) than its
    // inner size, that is 379 by 301. On a 1920 by 1080 screen at the origin this gives x = 1541 /
    // 2 = 770 and y = 779 / 2 = 389.
    QCOMPARE(box->pos(), QPoint(screen.x() + (screen.width() - (5565 + 120) / 15) / 2,
                                screen.y() + (screen.height() - (4080 + 435) / 15) / 2));

    QCOMPARE(box->txtAbout->toPlainText().split(u'\n'), kAboutLines);
    QCOMPARE(box->txtAbout->geometry(), QRect(8, 8, 353, 193));
    QCOMPARE(box->txtAbout->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(box->txtAbout->palette().color(QPalette::Base), QColor(192, 192, 192));
    QVERIFY(box->txtAbout->font().bold());
    // The font's own flag tells what was asked for, QFontInfo what the system really supplied;
    // either one is enough.
    QVERIFY(box->txtAbout->font().fixedPitch() || QFontInfo(box->txtAbout->font()).fixedPitch());
    QCOMPARE(box->cmdCloseAbout->text(), QStringLiteral("&Close About Box"));
    QCOMPARE(box->cmdCloseAbout->geometry(), QRect(8, 240, 169, 25));
    QVERIFY(box->cmdCloseAbout->font().bold());
    // The game goes on behind it.
    QVERIFY(f.p.board().isEnabled());
}

void AboutBox::textCannotBeEdited()
{
    Fixture f;
    frmAbout* box = f.open();
    QVERIFY(box->txtAbout->isReadOnly());
    box->txtAbout->setFocus();
    QTest::keyClicks(box->txtAbout, QStringLiteral("typed"));
    QTest::keyClick(box->txtAbout, Qt::Key_Backspace);
    QTest::keyClick(box->txtAbout, Qt::Key_Delete);
    QCOMPARE(box->txtAbout->toPlainText().split(u'\n'), kAboutLines);
    QVERIFY(box->txtAbout->verticalScrollBar() != nullptr);
}

// Only the button makes a sound of its own. The sound of opening is not listed, because closes()
// clears the record before it closes the box.
void AboutBox::closes_data()
{
    QTest::addColumn<QString>("way");
    QTest::addColumn<std::vector<int>>("heard");
    QTest::newRow("its button") << QStringLiteral("button") << std::vector<int>{Sfx::SoftPop};
    QTest::newRow("its close box") << QStringLiteral("close box") << std::vector<int>{};
    QTest::newRow("the main window active again") << QStringLiteral("main window") << std::vector<int>{};
}

void AboutBox::closes()
{
    QFETCH(QString, way);
    QFETCH(std::vector<int>, heard);

    Fixture f;
    // Unloaded when it closes, so it may be gone afterwards.
    QPointer<frmAbout> box = f.open();
    QVERIFY(box->isVisible());
    // The box must be active first, or making the main window active below would be no change and
    // would not close it.
    QCOMPARE(QApplication::activeWindow(), box.data());
    f.p.sound.played.clear();
    if (way == QLatin1String("button")) {
        QTest::mouseClick(box->cmdCloseAbout, Qt::LeftButton);
    } else if (way == QLatin1String("close box")) {
        box->close();
    } else {
        QApplication::setActiveWindow(&f.p.board());
        f.settle();
    }
    f.settle();
    // Both outcomes count as closed: the box is deleted already, or it still exists but is hidden
    // and no longer open.
    QVERIFY(!box || (!box->isVisible() && !box->isOpen()));
    QCOMPARE(f.p.sound.played, heard);
    // Nothing else of the program moved.
    QVERIFY(f.p.board().isVisible());
    QVERIFY(!f.p->ended());
}

void AboutBox::eachOpeningBuildsItAfresh()
{
    Fixture f;
    QPointer<frmAbout> first = f.open();
    // Marks the first box, so a second opening that reused it would show this text and fail below.
    first->txtAbout->setPlainText(QStringLiteral("changed"));
    first->close();
    frmAbout* second = f.open();
    QVERIFY(second != nullptr);
    // If the first box is deleted already, data() is null and the check above makes this one hold;
    // if it still exists, the two must be different objects.
    QVERIFY(second != first.data());
    QVERIFY(second->isVisible());
    QCOMPARE(second->txtAbout->toPlainText().split(u'\n'), kAboutLines);
    const auto boxes = f.p.board().findChildren<frmAbout*>();
    // A closed box may still be a child of the main window, so only the open ones are counted.
    QCOMPARE(std::count_if(boxes.begin(), boxes.end(), [](const frmAbout* w) { return w->isOpen(); }), 1);
}

void AboutBox::aboutButtonWhileOpenKeepsOneBox()
{
    Fixture f;
    frmAbout* first = f.open();
    f.p.sound.played.clear();
    // Calls the handler itself, and no events are handled before the checks, so an activation of
    // the main window cannot close the box in between.
    f.p->AboutButtonClick();
    QCOMPARE(f.p->records().about.data(), first);
    QVERIFY(first->isVisible());
    QCOMPARE(f.p.sound.played, std::vector<int>{Sfx::SoftPop});
}

QTEST_MAIN(AboutBox)
#include "tst_about_box.moc"
