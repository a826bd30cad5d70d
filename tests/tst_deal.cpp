// The deal: pairs by round, modes, drawn kinds, mirrors, placement and title.
#include "game/RoundModes.h"
#include "support/GameDriver.h"
#include "support/LinkDriver.h"

#include <QtTest>

using namespace qz;
using qz::test::GameDriver;
using qz::test::TestProgram;

namespace {
// Gives the midpoint of the kind's tenth of the range 0 to 1, so rounding error cannot push a draw
// into a neighbouring kind. Kind 4 becomes 0.35, and 0.35 * 10 rounded down, plus 1, is 4 again.
double kindFraction(int kind)
{
    return (kind - 1 + 0.5) / 10.0;
}
// The same midpoint idea for the 25 board slots: slot 1 becomes 0.02 and slot 25 becomes 0.98.
double slotFraction(int slot)
{
    return (slot - 1 + 0.5) / 25.0;
}
} // namespace

// Tests of DealRound and its results. Each test that needs a program builds its own pump and
// TestProgram, so no state passes between tests. The pump is declared first because the program
// works on it; C++ then destroys the program before the pump.
class Deal : public QObject {
    Q_OBJECT
private slots:
    void roundModeTable_data();
    void roundModeTable();
    void roundTwoMirrorsItsFirstKind();
    void drawsRepeatUntilNewKindAndEmptySlot();
    void roundTwentyTwoAndThirty_data();
    void roundTwentyTwoAndThirty();
    void titleShowsOneAmpersandButKeepsBoth();
    void namesAskedOncePerPlayerPerGame();
    void markupInANameShowsAsTyped();
    void beginButtonBlinksAndKeepsPhase();
    void linkedDealOfOtherPlayerOnlyClearsBoard();

private:
    static void startOnePlayer(platform::VirtualEventPump& pump, TestProgram& p, std::int16_t round);
};

// Brings the program to a one-player game whose next DealRound deals the given round. The name
// answer is queued before the click, because the click opens the name window. The round is set
// after the click, so that starting the game cannot overwrite it.
void Deal::startOnePlayer(platform::VirtualEventPump& pump, TestProgram& p, std::int16_t round)
{
    p->start();
    GameDriver driver(pump, p);
    driver.answerName(QStringLiteral("Ann"));
    driver.clickButtonBar(1);
    p.g().gRound1 = round;
    p.g().gNameAsked1 = true;
}

void Deal::roundModeTable_data()
{
    QTest::addColumn<int>("round");
    QTest::addColumn<int>("pairs");
    QTest::addColumn<int>("mirrors");
    QTest::addColumn<bool>("floaters");
    QTest::addColumn<bool>("blackout");
    QTest::addColumn<QString>("suffix");
    // The double ampersand is what the mode table and the status text hold; the button bar label
    // shows a single one.
    const QString m = " [Mirrors]", f = " [Floaters]", b = " [Blackout]", mb = " [Mirrors && Blackout]";
    const struct {
        int round, pairs, mirrors;
        bool floaters, blackout;
        QString suffix;
    } rows[] = {
        {1, 6, 0, false, false, ""},  {2, 6, 1, false, false, m},   {3, 6, 0, true, false, f},
        {4, 6, 0, false, true, b},    {5, 7, 0, false, false, ""},  {6, 7, 1, false, false, m},
        {7, 7, 0, true, false, f},    {8, 7, 0, false, true, b},    {9, 8, 0, false, false, ""},
        {10, 8, 2, false, false, m},  {11, 8, 0, true, false, f},   {12, 8, 1, false, true, mb},
        {13, 9, 0, false, false, ""}, {14, 9, 2, false, false, m},  {16, 9, 1, false, true, mb},
        {17, 10, 0, false, false, ""}, {18, 10, 2, false, false, m}, {20, 10, 1, false, true, mb},
        {21, 10, 0, false, false, ""}, {22, 10, 3, false, false, " [MIRRORS]"}, {23, 10, 0, true, false, f},
        {24, 10, 2, false, true, mb}, {25, 10, 2, false, true, mb}, {99, 10, 2, false, true, mb},
    };
    for (const auto& r : rows)
        QTest::addRow("round %d", r.round) << r.round << r.pairs << r.mirrors << r.floaters << r.blackout << r.suffix;
}

// Checks the mode function by itself first, then a real deal of the same round, so a failure shows
// whether the table or its use in DealRound is at fault.
void Deal::roundModeTable()
{
    QFETCH(int, round);
    QFETCH(int, pairs);
    QFETCH(int, mirrors);
    QFETCH(bool, floaters);
    QFETCH(bool, blackout);
    QFETCH(QString, suffix);
    const RoundMode mode = roundModeFor(static_cast<std::int16_t>(round));
    QCOMPARE(mode.mirrors, mirrors);
    QCOMPARE(mode.floaters, floaters);
    QCOMPARE(mode.blackout, blackout);
    QCOMPARE(mode.suffix, suffix);

    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, static_cast<std::int16_t>(round));
    p->DealRound().nothingToCheck();
    QCOMPARE(p.g().gPairsLeft, pairs);
    QCOMPARE(p.g().gKindCount, pairs);
    // The deal text has four digits per tile, two for the slot and two for the kind, and each pair
    // has two tiles. Round 1 with 6 pairs gives 48 characters.
    QCOMPARE(p.g().gDealText.size(), 8 * pairs);
    int tiles = 0;
    for (const PieceRecord& slot : p.g().gPieces)
        tiles += slot.Kind != NoTile;
    QCOMPARE(tiles, 2 * pairs);
    QCOMPARE(p.g().gFloaters, floaters);
    QCOMPARE(p.g().gBlackout, blackout);
    QCOMPARE(p.g().gStatusText, QStringLiteral("Ann--> Round-%1 ").arg(round) + suffix);
    // Slots count from 1. After a deal every picture control shows, but still with the NoTile
    // picture: the dealt kinds are only in gPieces until a tile is turned.
    for (std::size_t n = 1; n <= 25; ++n) {
        QVERIFY(!p.board().imgPiece(n)->isHidden());
        QCOMPARE(p.board().imgPiece(n)->pictureNumber(), static_cast<int>(NoTile));
    }
}

// Injects the draws to fix the whole deal. Round 2 has one mirror, so the sixth kind is replaced
// by the first kind plus 10: 4 becomes 14.
void Deal::roundTwoMirrorsItsFirstKind()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, 2);
    std::deque<double> fractions;
    // The sixth draw, 5, is used up although the mirror takes its place. Were it left over, it
    // would be read as the first slot and shift all slots after it.
    for (int kind : {4, 9, 1, 7, 2, 5})
        fractions.push_back(kindFraction(kind));
    // One tile of every kind is placed before the second tiles follow: the six kinds take slots 1,
    // 3, 5, 7, 9, 11 and then 2, 4, 6, 8, 10, 12. The deal text below lists them in that order.
    const int slotOrder[] = {1, 3, 5, 7, 9, 11, 2, 4, 6, 8, 10, 12};
    for (int slot : slotOrder)
        fractions.push_back(slotFraction(slot));
    p->random().injectFractions(fractions);
    p->DealRound().nothingToCheck();
    QCOMPARE(p.g().gKindCount, 6);
    const std::vector<std::int16_t> kinds(p.g().gRoundKinds.begin(), p.g().gRoundKinds.end());
    QCOMPARE(kinds, (std::vector<std::int16_t>{4, 9, 1, 7, 2, 14}));
    QCOMPARE(p.g().gDealText,
             QStringLiteral("010403090501070709021114") + QStringLiteral("020404090601080710021214"));
    QCOMPARE(p.g().gPieces(7).Kind, 7);
    QCOMPARE(p.g().gPieces(11).Kind, 14);
}

// A kind already drawn and a slot already filled must each be drawn again. The repeated 3s leave
// one kind 3. Slot 25 takes the first tile, its two repeats are skipped, and 24 takes the second
// tile, hence "25032408".
void Deal::drawsRepeatUntilNewKindAndEmptySlot()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, 1);
    std::deque<double> fractions;
    for (int kind : {3, 3, 3, 8, 1, 2, 4, 5})
        fractions.push_back(kindFraction(kind));
    for (int slot : {25, 25, 25, 24, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10})
        fractions.push_back(slotFraction(slot));
    p->random().injectFractions(fractions);
    p->DealRound().nothingToCheck();
    const std::vector<std::int16_t> kinds(p.g().gRoundKinds.begin(), p.g().gRoundKinds.end());
    QCOMPARE(kinds, (std::vector<std::int16_t>{3, 8, 1, 2, 4, 5}));
    QVERIFY(p.g().gDealText.startsWith(QStringLiteral("25032408")));
    // All 22 fractions must be used: 8 for six kinds and 14 for twelve slots. A leftover would
    // mean that a repeat was not drawn again.
    QVERIFY(!p->random().injectedLeft());
}

void Deal::roundTwentyTwoAndThirty_data()
{
    QTest::addColumn<int>("round");
    QTest::addColumn<int>("mirrors");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("22") << 22 << 3 << " [MIRRORS]";
    QTest::newRow("30 as 24") << 30 << 2 << " [Mirrors && Blackout]";
}

// No draws are injected here, so the test checks relations that hold for any random deal, not
// fixed kinds.
void Deal::roundTwentyTwoAndThirty()
{
    QFETCH(int, round);
    QFETCH(int, mirrors);
    QFETCH(QString, suffix);
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, static_cast<std::int16_t>(round));
    p->DealRound().nothingToCheck();
    QCOMPARE(p.g().gKindCount, 10);
    std::vector<int> pictures;
    for (std::size_t i = 1; i <= 10 - static_cast<std::size_t>(mirrors); ++i)
        pictures.push_back(p.g().gRoundKinds(i));
    // Mirrors fill the kind list from its end backwards. With three mirrors, place 10 holds kind 1
    // of the list plus 10, place 9 the second plus 10 and place 8 the third plus 10.
    for (int i = 1; i <= mirrors; ++i)
        QCOMPARE(p.g().gRoundKinds(static_cast<std::size_t>(10 - i + 1)),
                 static_cast<std::int16_t>(p.g().gRoundKinds(static_cast<std::size_t>(i)) + 10));
    // Sorting puts equal kinds side by side, so adjacent_find finds any repeat among the kinds
    // that are not mirrors.
    std::sort(pictures.begin(), pictures.end());
    QVERIFY(std::adjacent_find(pictures.begin(), pictures.end()) == pictures.end());
    QVERIFY(p.g().gStatusText.endsWith(suffix));
    QCOMPARE(p.g().gBlackout, round == 30);
}

void Deal::titleShowsOneAmpersandButKeepsBoth()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, 12);
    p->DealRound().nothingToCheck();
    QCOMPARE(p.g().gStatusText, QStringLiteral("Ann--> Round-12  [Mirrors && Blackout]"));
    QCOMPARE(p.board().lblButtonBar->text(), QStringLiteral("Ann--> Round-12  [Mirrors & Blackout]"));
}

void Deal::namesAskedOncePerPlayerPerGame()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameDriver driver(pump, p);
    // The setup window opens before the name window, so its answer is queued first. Only player 1
    // is asked at this point; player 2 is asked at the first deal of their own turn.
    qz::test::answerSetup(pump, qz::test::SetupAnswer::local());
    driver.answerName(QStringLiteral("Alexandria"));
    driver.clickButtonBar(2);
    // Names are cut to eight characters.
    QCOMPARE(p.g().gName1, QStringLiteral("Alexandr"));
    QCOMPARE(p.board().lblPlayer1->text(), QStringLiteral("PLAYER1 ---> Alexandr"));
    QVERIFY(p.g().gNameAsked1);
    QVERIFY(!p.g().gNameAsked2);
    p.g().gCurrentPlayer = 2;
    // An empty name is accepted and still counts as asked, so the second deal below opens no
    // window.
    driver.answerName(QString());
    p->DealRound().nothingToCheck();
    QCOMPARE(p.g().gName2, QString());
    QCOMPARE(p.board().lblPlayer2->text(), QStringLiteral("PLAYER2 ---> "));
    p->DealRound().nothingToCheck(); // asked already: no window, or the test would abort
    QCOMPARE(pump.modalsShown(), (QStringList{"frmConnect", "frmNameEntry", "frmNameEntry"}));
}

void Deal::markupInANameShowsAsTyped()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameDriver driver(pump, p);
    driver.answerName(QStringLiteral("<b>Bo</b>"));
    driver.clickButtonBar(1);
    // The nine typed characters are cut to eight, which drops the last bracket. The rest must
    // appear as text, not as bold type.
    QCOMPARE(p.g().gName1, QStringLiteral("<b>Bo</b"));
    for (const QLabel* label : {static_cast<QLabel*>(p.board().lblPlayer1), static_cast<QLabel*>(p.board().lblButtonBar)}) {
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->text().contains(QStringLiteral("<b>Bo</b")));
    }
}

void Deal::beginButtonBlinksAndKeepsPhase()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    startOnePlayer(pump, p, 1);
    QPushButton& begin = *p.board().cmdBeginRound;
    QVERIFY(begin.isVisible() && begin.isEnabled());
    QCOMPARE(begin.text(), QStringLiteral("Click To Begin!"));
    // No DealRound is needed, since starting the game already shows the button. Each run of 0.5
    // flips the caption once: blank, text, blank. The click therefore falls in a blank phase.
    pump.runFor(0.5);
    QCOMPARE(begin.text(), QString());
    pump.runFor(0.5);
    QCOMPARE(begin.text(), QStringLiteral("Click To Begin!"));
    pump.runFor(0.5);
    QTest::mouseClick(&begin, Qt::LeftButton);
    QVERIFY(!p.board().tmrBeginButton.Enabled());
    QCOMPARE(begin.text(), QString()); // the caption stays as the last tick left it
    QVERIFY(p.g().gBeginBlink);
}

void Deal::linkedDealOfOtherPlayerOnlyClearsBoard()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    p.g().gGameType = GameTypeLinked;
    p.g().gIsMaster = true;
    p.g().gCurrentPlayer = 2;
    // A tile and a caption are planted so that the test can tell clearing from leaving alone: the
    // tile must go, while the caption "before" must stay because this deal belongs to the other
    // player.
    p.g().gPieces(4).Kind = 5;
    p.board().lblButtonBar->setCaption(QStringLiteral("before"));
    p->DealRound().nothingToCheck();
    for (const PieceRecord& slot : p.g().gPieces)
        QCOMPARE(slot.Kind, NoTile);
    QCOMPARE(p.board().lblButtonBar->caption(), QStringLiteral("before"));
    QVERIFY(p.board().cmdBeginRound->isHidden());
    QVERIFY(!p.board().tmrBeginButton.Enabled());
}

QTEST_MAIN(Deal)
#include "tst_deal.moc"
