// The high-score window: its two modes, the entry of a new score and the
// showing of the table from CheckHighScore.
#include "records/HighScoreFile.h"
#include "records/frmHighScores.h"
#include "support/TestProgram.h"

#include <QGuiApplication>
#include <QScreen>
#include <QtTest>

using namespace qz;
using qz::test::ClosesOnExit;
using qz::test::readFile;
using qz::test::TestProgram;
using qz::test::writeFile;

namespace {
// The leading blanks are part of the title and must reach both the window and gScoreTitle.
const QString kTitle = QStringLiteral("  MASTER ZIBBOS");
// The outer frame a window's twips include.
constexpr int kFrameHeightTwips = 435;

QByteArray table(std::initializer_list<const char*> values)
{
    QByteArray text = "[HiScores]\r\n";
    int n = 1;
    for (const char* value : values)
        text += "Score" + QByteArray::number(n++) + "=" + value + "\r\n";
    return text;
}

// The same text from a list that is made at run time, for test rows that carry whole tables in
// their columns.
QByteArray table(const QStringList& values)
{
    QByteArray text = "[HiScores]\r\n";
    int n = 1;
    for (const QString& value : values)
        text += "Score" + QByteArray::number(n++) + "=" + value.toLatin1() + "\r\n";
    return text;
}

// The texts from top to bottom, so that a comparison checks the order as well as the content.
QStringList rows(const QListWidget& list)
{
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts << list.item(i)->text();
    return texts;
}

// The cast is not checked at run time. It holds because the handlers are registered for the window
// named frmHighScores.
frmHighScores& asWindow(QWidget& w)
{
    return static_cast<frmHighScores&>(w);
}

// A failed QVERIFY leaves this helper, not the handler that called it: the click is skipped, the
// test is marked as failed, and the handler goes on.
void click(QPushButton* button)
{
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton);
}
} // namespace

// The window is modal, so CheckHighScore does not return while it is open. A test therefore
// registers a handler with expectModal first, then calls check(). The handler examines and works
// the open window, and the lines after check() look at the result, the file and the sounds.
class HighScoreWindowTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void entryModeShowsNameAndScore_data();
    void entryModeShowsNameAndScore();
    void entryOnEmptyTableShowsOneRowAndShrinks();
    void viewModeShowsTableOnly();
    void windowLooksAsDesigned();
    void nameBoxRefusesSixteenthCharacter();
    void typedNameIsEnteredAsTyped_data();
    void typedNameIsEnteredAsTyped();
    void enterInNameBoxConfirmsEntry();
    void enterInViewModeCloses_data();
    void enterInViewModeCloses();
    void closeBoxInEntryModeEntersNothing();
    void fiveEntriesShowBestFirst();
    void equalScoreShowsBelowOlderEntry();
    void scoreThatDoesNotQualifyShowsNothing();
    void entryOfAnotherCopyMeanwhileIsKept_data();
    void entryOfAnotherCopyMeanwhileIsKept();
    void damagedFileThrowsAndShowsNothing_data();
    void damagedFileThrowsAndShowsNothing();

private:
    std::unique_ptr<platform::VirtualEventPump> pump_;
    std::unique_ptr<TestProgram> p_;
    GameState& g() { return p_->g(); }
    QString ini() const { return p_->iniPath(); }
    // True means that the entry window was opened, even if the player closed it without entering a
    // name. View mode and a score that does not qualify both give false.
    bool check(std::int32_t score, bool viewOnly)
    {
        // CheckHighScore takes the mode from GameState and not as an argument, so it is set before
        // each call.
        g().gScoreViewOnly = viewOnly;
        return (*p_)->CheckHighScore(score, kTitle, ini());
    }
};

void HighScoreWindowTest::init()
{
    pump_ = std::make_unique<platform::VirtualEventPump>();
    // New entries are expected to be dated 3/9/2026.
    pump_->virtualClock().setStart(QDateTime(QDate(2026, 3, 9), QTime(21, 30)));
    p_ = std::make_unique<TestProgram>(*pump_);
    (*p_)->start();
    // The entry window offers the name of the current player, gName1 or gName2, as chosen by
    // gCurrentPlayer.
    g().gName1 = QStringLiteral("Alice");
    g().gName2 = QStringLiteral("Bob");
    g().gCurrentPlayer = 1;
    // Whatever start() played is dropped, so the tests count the sounds of the score window alone.
    p_->sound.played.clear();
}

void HighScoreWindowTest::cleanup()
{
    // The checks inside a handler run when its window opens. Without this line, a test whose
    // window did not appear could pass without having checked anything there.
    QCOMPARE(pump_->pendingExpectations(), 0);
    p_.reset();
    pump_.reset();
}

void HighScoreWindowTest::entryModeShowsNameAndScore_data()
{
    QTest::addColumn<int>("player");
    QTest::addColumn<int>("score");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("scoreText");
    QTest::newRow("player 1") << 1 << 12250 << "Alice" << "12250";
    QTest::newRow("player 2") << 2 << 300 << "Bob" << "300";
    // Two entries leave free places, so a negative score opens the entry window too.
    QTest::newRow("negative") << 1 << -150 << "Alice" << "-150";
}

void HighScoreWindowTest::entryModeShowsNameAndScore()
{
    QFETCH(int, player);
    QFETCH(int, score);
    QFETCH(QString, name);
    QFETCH(QString, scoreText);
    writeFile(ini(), table({"1/2/2026,900;Ann", "1/3/2026,800;Ben"}));
    g().gCurrentPlayer = static_cast<std::int16_t>(player);
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        // A failed check returns from the handler at once, so the guard must exist before the
        // first one.
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        QCOMPARE(f.windowTitle(), kTitle);
        QCOMPARE(f.txtName->text(), name);
        QCOMPARE(f.txtName->maxLength(), 15);
        QCOMPARE(f.txtScore->text(), scoreText);
        QVERIFY(f.txtScore->isReadOnly());
        QCOMPARE(rows(*f.lstNames), (QStringList{"Ann", "Ben"}));
        for (QWidget* control : std::initializer_list<QWidget*>{f.lblInfo, f.txtName, f.txtScore, f.btnNewScore})
            QVERIFY(control->isVisible());
        // Two buttons share the window: btnNewScore takes the entry and btnOK closes. One is shown
        // at a time, and the shown one must be the default so that Enter reaches it.
        QVERIFY(f.btnOK->isHidden());
        QVERIFY(f.btnNewScore->isDefault());
        QVERIFY(!f.btnOK->isDefault());
        QCOMPARE(f.focusWidget(), f.txtName);
        // In twips, 3800 is the height for entry; the view without the entry controls has 3045.
        QCOMPARE(f.outerHeightTwips(), 3800);
        f.close();
    });
    // The window was closed without an entry, yet the answer is true because the score qualified.
    QVERIFY(check(score, false));
    QCOMPARE(g().gNewScore, score);
    QCOMPARE(g().gScoreTitle, kTitle);
    QCOMPARE(g().gScoreFile, ini());
}

void HighScoreWindowTest::entryOnEmptyTableShowsOneRowAndShrinks()
{
    g().gCurrentPlayer = 2;
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        for (QListWidget* list : {f.lstNames, f.lstScores, f.lstDate})
            QCOMPARE(list->count(), 0);
        QCOMPARE(f.txtName->text(), QStringLiteral("Bob"));
        QCOMPARE(f.txtScore->text(), QStringLiteral("4200"));
        // Kept to show that the change of layout after the click does not centre the window again.
        const QPoint topLeft = f.pos();

        click(f.btnNewScore);
        // Sound 2 belongs to the click on a button, so the number of sounds tells how many clicks
        // were handled.
        QCOMPARE(p_->sound.played, std::vector<int>{2});
        QCOMPARE(rows(*f.lstNames), QStringList{"Bob"});
        QCOMPARE(rows(*f.lstScores), QStringList{"4200"});
        QCOMPARE(rows(*f.lstDate), QStringList{"3/9/2026"});
        // The view layout: smaller, same place, OK where the congratulation was.
        QVERIFY(f.isOpen());
        QCOMPARE(f.outerHeightTwips(), 3045);
        // The inner height leaves out the frame: (3045 - 435) / 15 = 174 pixels.
        QCOMPARE(f.height(), (3045 - kFrameHeightTwips) / 15);
        QCOMPARE(f.pos(), topLeft);
        for (QWidget* control : std::initializer_list<QWidget*>{f.lblInfo, f.txtName, f.txtScore, f.btnNewScore})
            QVERIFY(control->isHidden());
        QVERIFY(f.btnOK->isVisible());
        // At 112, 144 in pixels, the place where lblInfo starts in the entry layout. The button's
        // entry-mode neighbour at 3000 twips would lie outside the 174 pixels.
        QCOMPARE(f.btnOK->pos(), QPoint(1680 / 15, 2160 / 15));
        QVERIFY(f.btnOK->isDefault());
        QVERIFY(f.btnOK->geometry().bottom() < f.height());

        click(f.btnOK);
        QVERIFY(!f.isOpen());
    });
    QVERIFY(check(4200, false));
    // One sound for the entry and one for closing.
    QCOMPARE(p_->sound.played, (std::vector<int>{2, 2}));
    QCOMPARE(g().gHighScoreCount, 1);
    QCOMPARE(readFile(ini()), QByteArray("[HiScores]\r\nScore1=3/9/2026,4200;Bob\r\n"));
}

void HighScoreWindowTest::viewModeShowsTableOnly()
{
    writeFile(ini(), table({"1/2/2026,900;Ann", "1/3/2026,800;Ben"}));
    // A marker: view mode must not store the score it is given.
    g().gNewScore = 77;
    const QScreen* screen = QGuiApplication::primaryScreen();
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        QCOMPARE(rows(*f.lstNames), (QStringList{"Ann", "Ben"}));
        QCOMPARE(rows(*f.lstScores), (QStringList{"900", "800"}));
        QCOMPARE(rows(*f.lstDate), (QStringList{"1/2/2026", "1/3/2026"}));
        for (QWidget* control : std::initializer_list<QWidget*>{f.lblInfo, f.txtName, f.txtScore, f.btnNewScore})
            QVERIFY(control->isHidden());
        QVERIFY(f.btnOK->isVisible());
        QVERIFY(f.btnOK->isDefault());
        QCOMPARE(f.btnOK->y(), 2160 / 15);
        QCOMPARE(f.focusWidget(), f.btnOK);
        QCOMPARE(f.outerHeightTwips(), 3045);
        QCOMPARE(f.outerWidthTwips(), 4635);
        // Centred at the full height, then shortened without moving.
        const QRect area = screen->geometry();
        // With 15 twips to the pixel, 4635 gives 309 and 3800 gives 253. Centring with the shorter
        // 3045, which is 203 pixels, would put the window 25 pixels lower.
        QCOMPARE(f.pos(), QPoint(area.x() + (area.width() - 4635 / 15) / 2, area.y() + (area.height() - 3800 / 15) / 2));
        click(f.btnOK);
        QVERIFY(!f.isOpen());
    });
    // 12345 would qualify, but view mode asks for no name and answers false.
    QVERIFY(!check(12345, true));
    QCOMPARE(g().gNewScore, 77);
    QCOMPARE(p_->sound.played, std::vector<int>{2});
    QCOMPARE(pump_->modalsShown(), QStringList{"frmHighScores"});
}

void HighScoreWindowTest::windowLooksAsDesigned()
{
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        QCOMPARE(f.palette().color(QPalette::Window), QColor(128, 128, 128));
        QCOMPARE(f.palette().color(QPalette::WindowText), QColor(255, 255, 0));
        QVERIFY(f.autoFillBackground());
        QVERIFY(f.font().bold());
        // The frame takes 120 twips of the width, which leaves 4515 / 15 = 301 pixels.
        QCOMPARE(f.width(), (4635 - 120) / 15);
        QVERIFY(f.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(!(f.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(f.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(f.imgHighScore->geometry(), QRect(2040 / 15, 120 / 15, 210 / 15, 450 / 15));
        QVERIFY(!f.imgHighScore->picture().isNull());
        // The order of the pairs is the order of the columns, since the expected left edge moves
        // on with each pair.
        const std::array<std::pair<platform::Label*, QString>, 3> headings{
            {{f.Label1, "PLAYERS"}, {f.Label2, "SCORES"}, {f.Label3, "DATE"}}};
        // Counted in twips and divided by 15 at each use; a step of 1500 is 100 pixels. It starts
        // again from 0 for the lists, which stand under their headings.
        int left = 0;
        for (const auto& [label, text] : headings) {
            QCOMPARE(label->text(), text);
            QCOMPARE(label->geometry(), QRect(left / 15, 600 / 15, 1500 / 15, 195 / 15));
            QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::black));
            QVERIFY(label->alignment() & Qt::AlignHCenter);
            // The label must not paint a background of its own, so the grey of the window shows
            // behind the heading.
            QVERIFY(!label->autoFillBackground());
            left += 1500;
        }
        left = 0;
        for (QListWidget* list : {f.lstNames, f.lstScores, f.lstDate}) {
            QCOMPARE(list->geometry(), QRect(left / 15, 840 / 15, 1500 / 15, 1230 / 15));
            QCOMPARE(list->palette().color(QPalette::Base), QColor(128, 128, 128));
            QCOMPARE(list->palette().color(QPalette::Text), QColor(255, 255, 0));
            // Each list holds one column of the table, so sorting one of them would break the rows
            // apart. Sorted as text, "900" would also come after "5000".
            QVERIFY(!list->isSortingEnabled());
            left += 1500;
        }
        QCOMPARE(f.lblInfo->text(),
                 QStringLiteral("Great Job!  You have joined the ranks of other Master Zibbos. Enter your name below:"));
        QCOMPARE(f.lblInfo->geometry(), QRect(0, 2160 / 15, 4335 / 15, 405 / 15));
        QCOMPARE(f.txtName->geometry(), QRect(0, 2580 / 15, 2190 / 15, 360 / 15));
        QCOMPARE(f.txtScore->geometry(), QRect(2295 / 15, 2580 / 15, 2190 / 15, 360 / 15));
        for (QLineEdit* box : {f.txtName, f.txtScore}) {
            QCOMPARE(box->palette().color(QPalette::Base), QColor(128, 128, 128));
            QCOMPARE(box->palette().color(QPalette::Text), QColor(255, 255, 0));
        }
        QCOMPARE(f.btnNewScore->geometry(), QRect(1680 / 15, 3000 / 15, 1185 / 15, 375 / 15));
        // Both buttons carry the same text, so the change from one to the other looks like a
        // single OK button that moves.
        for (QPushButton* button : {f.btnNewScore, f.btnOK})
            QCOMPARE(button->text(), QStringLiteral("&OK"));
        f.close();
    });
    QVERIFY(check(10, false));
}

void HighScoreWindowTest::nameBoxRefusesSixteenthCharacter()
{
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        // Selects the offered name, so that the first typed letter replaces it.
        QTest::keyClick(f.txtName, Qt::Key_A, Qt::ControlModifier);
        // Sixteen letters are sent; the P finds the box full at 15 and is dropped.
        QTest::keyClicks(f.txtName, QStringLiteral("ABCDEFGHIJKLMNOP"));
        QCOMPARE(f.txtName->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
        QTest::keyClick(f.txtName, Qt::Key_Q);
        QCOMPARE(f.txtName->text(), QStringLiteral("ABCDEFGHIJKLMNO"));
        click(f.btnNewScore);
        QCOMPARE(rows(*f.lstNames), QStringList{"ABCDEFGHIJKLMNO"});
        click(f.btnOK);
    });
    QVERIFY(check(500, false));
    // The full 15 characters reach the file, with nothing cut off on the way.
    QVERIFY(readFile(ini()).contains(",500;ABCDEFGHIJKLMNO\r\n"));
}

void HighScoreWindowTest::typedNameIsEnteredAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << "Zed" << QByteArray("Zed");
    QTest::newRow("blanks around") << "  Zed  " << QByteArray("Zed");
    // An empty name is allowed: the stored line then ends with the semicolon.
    QTest::newRow("empty") << "" << QByteArray("");
    QTest::newRow("blanks only") << "   " << QByteArray("");
    QTest::newRow("separators") << "a,b;c" << QByteArray("a,b;c");
}

void HighScoreWindowTest::typedNameIsEnteredAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(QByteArray, stored);
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        QTest::keyClick(f.txtName, Qt::Key_A, Qt::ControlModifier);
        // The empty row types nothing that could replace the selected name, so it is deleted
        // first.
        QTest::keyClick(f.txtName, Qt::Key_Backspace);
        QTest::keyClicks(f.txtName, typed);
        click(f.btnNewScore);
        // The list shows the name as typed; the file keeps it without its blanks.
        QCOMPARE(rows(*f.lstNames), QStringList{typed});
        click(f.btnOK);
    });
    QVERIFY(check(60, false));
    QCOMPARE(readFile(ini()), "[HiScores]\r\nScore1=3/9/2026,60;" + stored + "\r\n");
}

void HighScoreWindowTest::enterInNameBoxConfirmsEntry()
{
    writeFile(ini(), table({"1/2/2026,900;Ann"}));
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        // Typed without selecting first: the mark is added behind the offered name and gives
        // "Alice!".
        QTest::keyClicks(f.txtName, QStringLiteral("!"));
        QTest::keyClick(f.txtName, Qt::Key_Return);
        QCOMPARE(rows(*f.lstNames), (QStringList{"Alice!", "Ann"}));
        // Return takes the entry and makes btnOK the default. The same key press must not go on to
        // that button, or the window would close before the new table is seen; the single sound
        // confirms it.
        QVERIFY(f.isOpen());
        QVERIFY(f.btnOK->isVisible());
        QCOMPARE(p_->sound.played, std::vector<int>{2});
        // Now Enter closes the window.
        QTest::keyClick(&f, Qt::Key_Enter, Qt::KeypadModifier);
        QVERIFY(!f.isOpen());
    });
    QVERIFY(check(1000, false));
    QCOMPARE(p_->sound.played, (std::vector<int>{2, 2}));
    QCOMPARE(g().gHighScoreCount, 2);
}

void HighScoreWindowTest::enterInViewModeCloses_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << "window";
    QTest::newRow("list") << "list";
    QTest::newRow("OK button") << "ok";
}

void HighScoreWindowTest::enterInViewModeCloses()
{
    QFETCH(QString, target);
    writeFile(ini(), table({"1/2/2026,900;Ann"}));
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        // Enter must close the window whichever of these gets the key: the window itself, a list,
        // or the button that has the focus at the start.
        QWidget* receiver = target == "list" ? static_cast<QWidget*>(f.lstNames)
                            : target == "ok" ? static_cast<QWidget*>(f.btnOK)
                                             : static_cast<QWidget*>(&f);
        QTest::keyClick(receiver, Qt::Key_Return);
        QVERIFY(!f.isOpen());
    });
    QVERIFY(!check(1000, true));
    // One click only: one sound.
    QCOMPARE(p_->sound.played, std::vector<int>{2});
    QCOMPARE(g().gHighScoreCount, 1);
}

void HighScoreWindowTest::closeBoxInEntryModeEntersNothing()
{
    writeFile(ini(), table({"1/2/2026,900;Ann", "1/3/2026,800;Ben"}));
    // Compared byte by byte afterwards, so even a rewrite with the same entries but another form
    // would be noticed.
    const QByteArray before = readFile(ini());
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        QTest::keyClicks(asWindow(w).txtName, QStringLiteral("xyz"));
        // Closes the window without a click on either button, so the typed letters are lost and no
        // sound is played.
        w.close();
    });
    // The score was good enough for the entry window, and that is what the answer tells; the table
    // still has its two entries.
    QVERIFY(check(5000, false));
    QCOMPARE(readFile(ini()), before);
    QCOMPARE(g().gHighScoreCount, 2);
    QCOMPARE(g().gHighScores(1).Name, QStringLiteral("Ann"));
    QVERIFY(p_->sound.played.empty());
}

void HighScoreWindowTest::fiveEntriesShowBestFirst()
{
    // The lists follow the file and do not sort: -20 stays above the cleared entry with 0.
    writeFile(ini(), table({"1/1/2026,5000;Eve", "2/1/2026,4000;Dan", "3/1/2026,3000;Cat", "4/1/2026,-20;Bea",
                            "0,0;0"}));
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        QCOMPARE(rows(*f.lstNames), (QStringList{"Eve", "Dan", "Cat", "Bea", "0"}));
        QCOMPARE(rows(*f.lstScores), (QStringList{"5000", "4000", "3000", "-20", "0"}));
        QCOMPARE(rows(*f.lstDate), (QStringList{"1/1/2026", "2/1/2026", "3/1/2026", "4/1/2026", "0"}));
        click(f.btnOK);
    });
    QVERIFY(!check(0, true));
}

void HighScoreWindowTest::equalScoreShowsBelowOlderEntry()
{
    writeFile(ini(), table({"1/1/2026,5000;Eve", "2/1/2026,3000;Dan", "3/1/2026,1000;Cat", "4/1/2026,900;Bea",
                            "5/1/2026,800;Abe"}));
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        click(f.btnNewScore);
        // The new 3000 ties with Dan and goes below him, to third place. Cat and Bea move down
        // one, and Abe falls out as sixth.
        QCOMPARE(rows(*f.lstNames), (QStringList{"Eve", "Dan", "Alice", "Cat", "Bea"}));
        QCOMPARE(rows(*f.lstScores), (QStringList{"5000", "3000", "3000", "1000", "900"}));
        QCOMPARE(rows(*f.lstDate), (QStringList{"1/1/2026", "2/1/2026", "3/9/2026", "3/1/2026", "4/1/2026"}));
        click(f.btnOK);
    });
    QVERIFY(check(3000, false));
    QVERIFY(!readFile(ini()).contains("Abe"));
}

void HighScoreWindowTest::scoreThatDoesNotQualifyShowsNothing()
{
    writeFile(ini(), table({"1/1/2026,5000;Eve", "2/1/2026,3000;Dan", "3/1/2026,1000;Cat", "4/1/2026,900;Bea",
                            "5/1/2026,800;Abe"}));
    // A marker: a refused score must not be stored in gNewScore.
    g().gNewScore = 31;
    // 800 just ties with the fifth entry, which is not enough, and -5 is below it.
    QVERIFY(!check(800, false));
    QVERIFY(!check(-5, false));
    QVERIFY(pump_->modalsShown().isEmpty());
    QCOMPARE(g().gNewScore, 31);
    // The table was read before the score was refused, so the count is that of the file.
    QCOMPARE(g().gHighScoreCount, 5);
}

void HighScoreWindowTest::entryOfAnotherCopyMeanwhileIsKept_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("otherScore");
    QTest::addColumn<int>("ownScore");
    QTest::addColumn<QStringList>("after");
    // Five entries, the lowest 500, so each insertion pushes one out.
    const QStringList full{"1/1/2026,900;A", "1/2/2026,800;B", "1/3/2026,700;C", "1/4/2026,600;D", "1/5/2026,500;E"};
    QTest::newRow("empty table") << QStringList() << 150000 << 120000
                                 << QStringList{"3/9/2026,150000;Ben", "3/9/2026,120000;Alice"};
    // The other copy writes first, so its equal score counts as the older one and stays above.
    QTest::newRow("equal score goes below") << QStringList() << 120000 << 120000
                                            << QStringList{"3/9/2026,120000;Ben", "3/9/2026,120000;Alice"};
    // The 1000 pushes out E with 500. The 650 then beats D with 600 and pushes it out as well.
    QTest::newRow("full table, both stay") << full << 1000 << 650
                                           << QStringList{"3/9/2026,1000;Ben", "1/1/2026,900;A", "1/2/2026,800;B",
                                                          "1/3/2026,700;C", "3/9/2026,650;Alice"};
    // It beat the fifth score when the window opened, but no longer does.
    QTest::newRow("full table, own drops out") << full << 1000 << 550
                                               << QStringList{"3/9/2026,1000;Ben", "1/1/2026,900;A", "1/2/2026,800;B",
                                                              "1/3/2026,700;C", "1/4/2026,600;D"};
}

void HighScoreWindowTest::entryOfAnotherCopyMeanwhileIsKept()
{
    QFETCH(QStringList, before);
    QFETCH(int, otherScore);
    QFETCH(int, ownScore);
    QFETCH(QStringList, after);
    // With an empty list no file is written, so the window opens on a missing profile.
    if (!before.isEmpty())
        writeFile(ini(), table(before));
    // A second copy of the game beside the same file.
    TestProgram other(*pump_);
    // The second program must use this path too, because InsertHighScore writes to its own
    // gScoreFile.
    other.g().gScoreFile = ini();
    pump_->expectModal("frmHighScores", [&](QWidget& w) {
        const ClosesOnExit guard(w);
        frmHighScores& f = asWindow(w);
        // The other copy's entry window opens and takes its entry while this one is open.
        other->ReadHighScores(ini());
        other->InsertHighScore(QStringLiteral("Ben"), otherScore);
        // The table this window read at opening is now out of date. The entry must be placed in
        // the file as it is now; writing the old table back would lose Ben.
        click(f.btnNewScore);
        // Each row is put together in the form of a stored value, date,score;name, so that the
        // lists and the file can be compared with the same expected table.
        QStringList shown;
        for (int i = 0; i < f.lstNames->count(); ++i)
            shown << f.lstDate->item(i)->text() + u',' + f.lstScores->item(i)->text() + u';'
                    + f.lstNames->item(i)->text();
        QCOMPARE(shown, after);
        click(f.btnOK);
    });
    // True in each row, even where the own score drops out: it qualified when the window opened.
    QVERIFY(check(ownScore, false));
    QCOMPARE(readFile(ini()), table(after));
    QCOMPARE(g().gHighScoreCount, after.size());
}

void HighScoreWindowTest::damagedFileThrowsAndShowsNothing_data()
{
    QTest::addColumn<bool>("viewOnly");
    QTest::newRow("entry") << false;
    QTest::newRow("view") << true;
}

void HighScoreWindowTest::damagedFileThrowsAndShowsNothing()
{
    QFETCH(bool, viewOnly);
    // The second value has its semicolon before its comma, so reading fails after one good entry.
    writeFile(ini(), table({"1/1/2026,5000;Eve", "2/1/2026;3000,Dan"}));
    // The error passes through CheckHighScore to the caller in both modes. It comes before the
    // window is made, although 9999 would have been the best score.
    QVERIFY_THROWS_EXCEPTION(HighScoreReadError, check(9999, viewOnly));
    QVERIFY(pump_->modalsShown().isEmpty());
    QVERIFY(p_->sound.played.empty());
}

QTEST_MAIN(HighScoreWindowTest)
#include "tst_high_score_window.moc"
