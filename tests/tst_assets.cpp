// The stored sounds and pictures match the formats the game relies on.
#include "platform/PictureList.h"
#include "platform/WaveFile.h"
#include "records/SoundEffects.h"

#include <QtTest>

using namespace qz;

class Assets : public QObject {
    Q_OBJECT
private slots:
    void waveMatchesTable_data();
    void waveMatchesTable();
};

void Assets::waveMatchesTable_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("samples");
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
    QVERIFY(wave);
    QCOMPARE(wave->formatTag, 1);
    QCOMPARE(wave->channels, 1);
    QCOMPARE(wave->bitsPerSample, 8);
    QCOMPARE(wave->sampleRate, rate);
    QCOMPARE(wave->samples.size(), samples);
    // Not silent: 8-bit silence is 128 throughout.
    int loud = 0;
    for (char s : wave->samples)
        loud += std::abs(static_cast<unsigned char>(s) - 128) > 8;
    QVERIFY(loud > samples / 50);
}

QTEST_MAIN(Assets)
#include "tst_assets.moc"
