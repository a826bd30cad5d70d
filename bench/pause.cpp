// How much CPU a real-clock Pause costs: it should block in the event loop,
// not spin. Prints the CPU time as a share of the wall time of each pause.
//
//   bench_pause [SECONDS [RUNS]]     (QT_QPA_PLATFORM=offscreen needs no display)
#include "platform/RealEventPump.h"
#include "platform/Timer.h"

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

namespace {

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

struct Share {
    double cpu;
    double wall;
};

Share measure(platform::RealEventPump& pump, float seconds)
{
    const double cpuBefore = cpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    pump.pause(seconds);
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    return {cpuSeconds() - cpuBefore, wall};
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const float seconds = argc > 1 ? std::strtof(argv[1], nullptr) : 2.0f;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    platform::RealEventPump pump;

    // A quiet wait, and one with a 500 ms timer ticking as the blinks do.
    int ticks = 0;
    platform::Timer blink(pump, 500, [&ticks] { ++ticks; });

    double worst = 0.0;
    for (int run = 0; run < runs; ++run) {
        blink.setEnabled(run % 2 == 1);
        const Share share = measure(pump, seconds);
        const double percent = 100.0 * share.cpu / share.wall;
        worst = percent > worst ? percent : worst;
        std::printf("pause=%.2fs wall=%.3fs cpu=%.4fs share=%.3f%% timer=%s\n", static_cast<double>(seconds), share.wall,
                    share.cpu, percent, run % 2 == 1 ? "on" : "off");
    }
    std::printf("worst_share=%.3f%% ticks=%d\n", worst, ticks);
    return 0;
}
