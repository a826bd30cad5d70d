// Labels that hold several lines, or whose text wraps onto several: every
// line the program puts there shows inside the label, in the label's own font
// and line spacing.
#include "records/RecordsControls.h"
#include "records/frmHighScores.h"
#include "records/frmPreferences.h"
#include "support/Checks.h"
#include "support/ScriptedPeer.h"

#include <QtTest>
#include <optional>

using namespace qz;
using qz::test::ClosesOnExit;
using qz::test::LostWindowSeen;
using qz::test::ScriptedPeer;
using qz::test::TestProgram;

namespace {

enum class Where {
    NoReply,
    OpponentQuit,
    StatisticsOnePlayer,
    StatisticsTwoPlayers,
    HighScoreEntry,
    ClearHighScores,
    RingerOff,
};

// A line of a label's text and its ink, in the label's coordinates.
struct Line {
    qsizetype number; // from 1, blank lines counted
    QRect ink;
};

// What a label showed.
struct Shown {
    QRect room;        // inside its frame
    QList<Line> lines; // each line that is not blank, painted with room to spare below
    QString family;
    int pixelSize = 0;
    bool bold = false;
};

QImage painted(QLabel& label)
{
    QImage image(label.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    label.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QRect difference(const QImage& a, const QImage& b)
{
    QRect found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
    return found;
}

// Painted four times as high, the label shows the lines that its own height
// cuts off (the width stays: it decides where a text wraps). A line's ink is
// what differs from the label painted with every line blanked.
Shown shownIn(QLabel& label)
{
    Shown shown;
    shown.room = label.contentsRect();
    const QFontInfo font(label.font());
    shown.family = font.family();
    shown.pixelSize = font.pixelSize();
    shown.bold = font.bold();

    const QSize size = label.size();
    const QString text = label.text();
    const QStringList lines = text.split(u'\n');
    const auto blanked = [&lines](qsizetype kept) {
        QStringList shownLines;
        for (qsizetype i = 0; i < lines.size(); ++i)
            shownLines << (i == kept ? lines[i] : QString(lines[i].size(), u' '));
        return shownLines.join(u'\n');
    };
    label.resize(size.width(), 4 * size.height());
    label.setText(blanked(-1));
    const QImage blank = painted(label);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].trimmed().isEmpty())
            continue;
        label.setText(blanked(i));
        shown.lines << Line{i + 1, difference(painted(label), blank)};
    }
    label.setText(text);
    label.resize(size);
    return shown;
}

// Brings a program to where the label shows its text, and looks at it there.
void shownAt(Where where, std::optional<Shown>& shown)
{
    const auto look = [&shown](QLabel& label) { shown = shownIn(label); };
    if (where == Where::NoReply || where == Where::OpponentQuit) {
        ScriptedPeer fx;
        LostWindowSeen seen;
        fx.expectLostWindow(seen, [&look](frmDeadPlayer& w) { look(*w.lblDeadPlayer); });
        QVERIFY(fx.linkAsMaster());
        if (where == Where::NoReply) {
            QTest::mouseClick(fx.board().cmdTestConnection, Qt::LeftButton);
            fx.run(18.1);
        } else {
            fx.send(QStringLiteral("25"));
            fx.settle();
        }
        QCOMPARE(seen.opened, 1);
        return;
    }

    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->start();
    GameState& g = p.g();
    g.gName1 = QStringLiteral("Player1");
    g.gName2 = QStringLiteral("Player2");
    g.gCurrentPlayer = 1;
    switch (where) {
    case Where::StatisticsOnePlayer:
    case Where::StatisticsTwoPlayers:
        g.gGameType = where == Where::StatisticsOnePlayer ? GameTypeOnePlayer : GameTypeLocal;
        p->ShowStatistics();
        look(*p.board().lblStatistics);
        break;
    case Where::HighScoreEntry:
        g.gScoreViewOnly = false;
        pump.expectModal(QStringLiteral("frmHighScores"), [&look](QWidget& w) {
            const ClosesOnExit closer(w);
            look(*static_cast<frmHighScores&>(w).lblInfo);
        });
        p->CheckHighScore(500, QStringLiteral("  MASTER ZIBBOS"), p.iniPath());
        break;
    case Where::ClearHighScores:
    case Where::RingerOff: {
        p->ShowPreferences();
        frmPreferences& w = *p->records().preferences;
        look(where == Where::ClearHighScores ? *w.lblClearHighScores : *w.lblTurnRingerOff);
        break;
    }
    default:
        QFAIL("no such label");
    }
    QCOMPARE(pump.pendingExpectations(), 0);
}

} // namespace

Q_DECLARE_METATYPE(Where)

class LabelTextFits : public QObject {
    Q_OBJECT
private slots:
    void everyLineShowsInsideTheLabel_data();
    void everyLineShowsInsideTheLabel();
};

void LabelTextFits::everyLineShowsInsideTheLabel_data()
{
    QTest::addColumn<Where>("where");
    QTest::addColumn<QString>("family");
    const QString bookman = QStringLiteral("URW Bookman");
    const QString mono = QStringLiteral("Liberation Mono");
    QTest::newRow("lost player: no reply, nine lines") << Where::NoReply << bookman;
    QTest::newRow("lost player: the opponent quit, four lines") << Where::OpponentQuit << bookman;
    QTest::newRow("statistics: one player, six lines") << Where::StatisticsOnePlayer << mono;
    QTest::newRow("statistics: two players, ten lines") << Where::StatisticsTwoPlayers << mono;
    QTest::newRow("high score entry: the wrapped greeting") << Where::HighScoreEntry
                                                             << QStringLiteral("Liberation Sans");
    QTest::newRow("preferences: Clear All High Scores, wrapped") << Where::ClearHighScores << bookman;
    QTest::newRow("preferences: Turn Your Ringer Off, wrapped") << Where::RingerOff << bookman;
}

void LabelTextFits::everyLineShowsInsideTheLabel()
{
    QFETCH(Where, where);
    QFETCH(QString, family);
    std::optional<Shown> shown;
    CHECK(shownAt(where, shown));
    QVERIFY(shown);
    // Fitted by its spacing, never by a smaller or lighter face: 8.25 points is 11 pixels.
    QVERIFY2(shown->family.startsWith(family), qPrintable(shown->family));
    QCOMPARE(shown->pixelSize, 11);
    QVERIFY(shown->bold);
    QVERIFY(!shown->lines.isEmpty());
    int above = shown->room.top() - 1;
    for (const auto& [number, line] : std::as_const(shown->lines)) {
        // Each line inks, clear of the one above it and inside the label.
        QVERIFY2(!line.isEmpty() && line.top() > above && line.bottom() <= shown->room.bottom(),
                 qPrintable(QStringLiteral("line %1 inks rows %2 to %3 below row %4; the label shows rows %5 to %6")
                                .arg(number)
                                .arg(line.top())
                                .arg(line.bottom())
                                .arg(above)
                                .arg(shown->room.top())
                                .arg(shown->room.bottom())));
        above = line.bottom();
    }
}

QTEST_MAIN(LabelTextFits)
#include "tst_label_text_fits.moc"
