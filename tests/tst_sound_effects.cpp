// Playing the sound effects: the switches, the one pass of events, the cut.
#include "records/SoundEffects.h"
#include "support/TestProgram.h"

#include <QtTest>

using namespace qz;
using qz::test::TestProgram;

class SoundEffectsTest : public QObject {
    Q_OBJECT
private slots:
    void switchesDecideWhatPlays_data();
    void switchesDecideWhatPlays();
    void eventsRunOnlyWhenAnEffectPlays();
    void everyEffectIsStoredAsWave();
    void stopAtExit();
};

void SoundEffectsTest::switchesDecideWhatPlays_data()
{
    QTest::addColumn<bool>("soundOn");
    QTest::addColumn<bool>("ringerOff");
    QTest::addColumn<std::vector<int>>("played");
    // The ids follow the order of the loop in the test: SoftPop, Ring, Purchase. Muting the ringer
    // takes out just the 12 in the middle.
    QTest::newRow("all on") << true << false << std::vector<int>{2, 12, 6};
    QTest::newRow("ring muted") << true << true << std::vector<int>{2, 6};
    QTest::newRow("effects off") << false << false << std::vector<int>{};
    QTest::newRow("both off") << false << true << std::vector<int>{};
}

void SoundEffectsTest::switchesDecideWhatPlays()
{
    QFETCH(bool, soundOn);
    QFETCH(bool, ringerOff);
    QFETCH(std::vector<int>, played);
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->InitDefaults();
    p.g().gSoundOn = soundOn;
    p.g().gRingerOff = ringerOff;
    for (std::int16_t id : {Sfx::SoftPop, Sfx::Ring, Sfx::Purchase})
        p->PlaySoundEffect(id).nothingToCheck();
    QCOMPARE(p.sound.played, played);
}

void SoundEffectsTest::eventsRunOnlyWhenAnEffectPlays()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->InitDefaults();
    int handled = 0;
    // A queued call runs only when pending events are processed, so handled tells whether
    // PlaySoundEffect made such a pass. One post serves the three calls below: it stays queued
    // through both silent ones and is delivered by the first effect that plays.
    const auto post = [&] { QMetaObject::invokeMethod(this, [&] { ++handled; }, Qt::QueuedConnection); };

    post();
    p.g().gSoundOn = false;
    p->PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    QCOMPARE(handled, 0);

    p.g().gSoundOn = true;
    p.g().gRingerOff = true;
    p->PlaySoundEffect(Sfx::Ring).nothingToCheck();
    QCOMPARE(handled, 0);

    p->PlaySoundEffect(Sfx::SoftPop).nothingToCheck();
    QCOMPARE(handled, 1);
    QCOMPARE(pump.nowSeconds(), 0.0); // one pass, no waiting
}

void SoundEffectsTest::everyEffectIsStoredAsWave()
{
    for (std::int16_t id = 1; id <= 20; ++id) {
        const QByteArray wave = loadSoundEffect(id);
        // A RIFF file has its size in bytes 4 to 7, so the WAVE mark starts at byte 8.
        QVERIFY2(wave.startsWith("RIFF") && wave.mid(8, 4) == "WAVE", qPrintable(soundEffectResource(id)));
    }
    QVERIFY(loadSoundEffect(0).isEmpty());
    QVERIFY(loadSoundEffect(21).isEmpty());
}

void SoundEffectsTest::stopAtExit()
{
    platform::VirtualEventPump pump;
    TestProgram p(pump);
    p->StopSound();
    QCOMPARE(p.sound.stops, 1);
    QVERIFY(p.sound.played.empty());
}

QTEST_MAIN(SoundEffectsTest)
#include "tst_sound_effects.moc"
