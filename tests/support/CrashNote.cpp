#include "support/CrashNote.h"

#include <array>
#include <csignal>
#include <cstring>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace qz::test::CrashNote {

namespace {

// Written from a signal handler: a plain buffer, filled before any death.
std::array<char, 512> note{};
volatile std::sig_atomic_t noteLength = 0;
volatile std::sig_atomic_t written = 0;

constexpr std::array<int, 5> kSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
std::array<struct sigaction, kSignals.size()> previous{};

void writeNote()
{
    if (noteLength == 0 || written)
        return;
    written = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(STDERR_FILENO, note.data(), static_cast<size_t>(noteLength));
}

void onSignal(int signal)
{
    writeNote();
    // Whoever handled the signal before (the test library, the sanitizer or
    // the default) still reports it and ends the process.
    for (std::size_t i = 0; i < kSignals.size(); ++i)
        if (kSignals[i] == signal)
            sigaction(signal, &previous[i], nullptr);
    std::raise(signal);
}

void install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    for (std::size_t i = 0; i < kSignals.size(); ++i) {
        struct sigaction action = {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        sigaction(kSignals[i], &action, &previous[i]);
    }
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(writeNote);
#endif
}

} // namespace

void set(const QString& line)
{
    install();
    const QByteArray text = line.toUtf8() + '\n';
    noteLength = 0;
    const std::size_t length = std::min(static_cast<std::size_t>(text.size()), note.size());
    std::memcpy(note.data(), text.constData(), length);
    noteLength = static_cast<std::sig_atomic_t>(length);
}

void clear()
{
    noteLength = 0;
}

} // namespace qz::test::CrashNote
