// The stored sounds and pictures match the formats the game relies on.
#include "game/frmGameBoard.h"
#include "platform/PictureList.h"
#include "platform/VirtualEventPump.h"
#include "platform/WaveFile.h"
#include "records/SoundEffects.h"

#include <QtTest>

using namespace qz;

// The pump is a member because a game board needs one to be built; it outlives the boards, which
// are local to the tests.
class Assets : public QObject {
    Q_OBJECT
    platform::VirtualEventPump pump_;
private slots:
    void waveMatchesTable_data();
    void waveMatchesTable();
    void pictureListsHoldEveryPicture();
    void windowPicturesHaveTheirSizes_data();
    void windowPicturesHaveTheirSizes();
    void mirrorsDifferFromTheirPictures();
};

void Assets::waveMatchesTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("samples");
    // Each row holds the id, the samples per second and the number of samples. Sound 1 has 19785
    // samples at 11025 a second, so it lasts about 1.8 seconds.
    const int table[][3] = {
        {1, 11025, 19785}, {2, 22050, 4588},  {3, 22050, 4410},  {4, 22050, 6148},  {5, 22050, 56762},
        {6, 22050, 26462}, {7, 22050, 5513},  {8, 22050, 20892}, {9, 22050, 25287}, {10, 22050, 72774},
        {11, 22050, 4366}, {12, 22050, 33078}, {13, 11025, 16664}, {14, 11025, 12728}, {15, 11025, 16168},
        {16, 11025, 18799}, {17, 11025, 7568}, {18, 22050, 22052}, {19, 11025, 6880},
    };
    for (const auto& row : table)
        QTest::addRow("%d", row[0]) << row[0] << row[1] << row[2];
}

void Assets::waveMatchesTable()
{
    QFETCH(int, id);
    QFETCH(int, rate);
    QFETCH(int, samples);
    const QByteArray bytes = loadSoundEffect(static_cast<std::int16_t>(id));
    const auto wave = platform::parseWave(bytes);
    // Ends the test here when the bytes could not be parsed, before the result is dereferenced.
    QVERIFY(wave);
    // Format tag 1 is plain, uncompressed PCM.
    QCOMPARE(wave->formatTag, 1);
    QCOMPARE(wave->channels, 1);
    QCOMPARE(wave->bitsPerSample, 8);
    QCOMPARE(wave->sampleRate, rate);
    QCOMPARE(wave->samples.size(), samples);
    // Not silent: 8-bit silence is 128 throughout.
    int loud = 0;
    // Samples of 8 bits are unsigned, but char may be signed, hence the cast. Values below 120 or
    // above 136 count as loud.
    for (char s : wave->samples)
        loud += std::abs(static_cast<unsigned char>(s) - 128) > 8;
    // More than one sample in fifty must be loud: for the 4410 samples of sound 3 that is at least
    // 89.
    QVERIFY(loud > samples / 50);
}

void Assets::pictureListsHoldEveryPicture()
{
    frmGameBoard board(pump_);
    QCOMPARE(board.imlTiles.count(), 21);
    // Pictures are numbered from 1; the numbers just outside the range, 0 and 22, must give a null
    // picture, as checked below.
    for (int n = 1; n <= 21; ++n)
        QCOMPARE(board.imlTiles.picture(n).size(), QSize(60, 60));
    QCOMPARE(board.imlButtonBar.count(), 20);
    // Pictures 1 to 8 are 54 by 25, and 9 to 20 are 14 by 30.
    for (int n = 1; n <= 20; ++n)
        QCOMPARE(board.imlButtonBar.picture(n).size(), n <= 8 ? QSize(54, 25) : QSize(14, 30));
    QVERIFY(board.imlTiles.picture(0).isNull());
    QVERIFY(board.imlTiles.picture(22).isNull());
}

void Assets::windowPicturesHaveTheirSizes_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::newRow("title") << "title" << QSize(300, 300);
    QTest::newRow("button bar") << "buttonbar-frame" << QSize(300, 84);
    QTest::newRow("time cell") << "timecell" << QSize(20, 20);
    QTest::newRow("name entry") << "name-entry-bg" << QSize(300, 120);
    QTest::newRow("preferences") << "preferences-bg" << QSize(300, 160);
    QTest::newRow("sound") << "sound-small" << QSize(49, 34);
    QTest::newRow("high score") << "highscore-deco" << QSize(14, 30);
    QTest::newRow("icon") << "icon" << QSize(64, 64);
}

void Assets::windowPicturesHaveTheirSizes()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    // A picture missing from the resources loads as a null pixmap of size 0 by 0, so it fails here
    // too.
    QCOMPARE(QPixmap(QStringLiteral(":/pictures/%1.png").arg(name)).size(), size);
}

void Assets::mirrorsDifferFromTheirPictures()
{
    // A mirror image that looked like its picture would make Mirrors rounds unplayable.
    frmGameBoard board(pump_);
    // The mirror of picture n is stored at n + 10, so 1 pairs with 11 and 10 with 20. Picture 21
    // belongs to no pair.
    for (int kind = 1; kind <= 10; ++kind) {
        const QImage picture = board.imlTiles.picture(kind).toImage();
        // Compared as images, because QPixmap has no comparison of its contents.
        const QImage mirror = board.imlTiles.picture(kind + 10).toImage();
        QVERIFY2(picture != mirror, qPrintable(QString::number(kind)));
    }
}

QTEST_MAIN(Assets)
#include "tst_assets.moc"
