// Starts a program and times how long it takes until its window with a given
// title is mapped on the X display, then asks the window to close as a window
// manager would and waits for the program to end.
//
//   bench_launch TITLE LINGER_MS -- PROGRAM [ARGS...]
//   bench_launch --until-exit -- PROGRAM [ARGS...]
//
// Prints "shown_ms=<ms> exit=<code>" (or "exit_ms=<ms> exit=<code>").
// Watching X events instead of polling keeps the watcher off the CPU while the
// program starts.
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// One deadline made from this bound covers the whole run: the wait for the window, the linger and
// the wait for the exit all draw on the same 30 seconds.
constexpr int kBoundMs = 30000;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Never negative, because poll takes a negative timeout as "wait for ever". Less than a whole
// millisecond left already counts as 0.
int remainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

pid_t launch(char** argv)
{
    const pid_t child = fork();
    if (child == 0) {
        // execvp returns only on failure. The child then leaves with 127, the shell's code for a
        // command that cannot be run, and by _exit, so that it does not flush stdio buffers copied
        // from the parent.
        execvp(argv[0], argv);
        std::perror(argv[0]);
        _exit(127);
    }
    return child;
}

// Waits for the child to end within the bound; kills it otherwise.
int reap(pid_t child, Clock::time_point deadline)
{
    // A pidfd turns readable when its process ends, which gives poll a wait with a timeout;
    // waitpid has none.
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, child, 0));
    if (pidfd >= 0) {
        pollfd ready{pidfd, POLLIN, 0};
        // Zero means the time ran out. With the deadline already past, poll only looks, and a
        // child still running is killed at once.
        if (poll(&ready, 1, remainingMs(deadline)) == 0)
            kill(child, SIGKILL);
        close(pidfd);
    }
    int status = 0;
    // Needed after a kill too: it collects the status and removes the zombie. A signal that
    // interrupts the wait just starts it again.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // The shell's convention for death by signal: SIGKILL is 9, so a child killed at the bound
    // reports 137.
    return 128 + WTERMSIG(status);
}

// xcb hands out replies and events allocated with malloc, so they must go back through free, not
// delete.
struct Free {
    void operator()(void* p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, Free>;

// Owns the X connection. xcb_connect returns an object even when it fails, so ok() has to be asked
// before the other methods are used. Copying is off because two owners would disconnect twice.
class Display {
public:
    Display() : connection_(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ok() const { return xcb_connection_has_error(connection_) == 0; }
    xcb_connection_t* get() const { return connection_; }
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root; }

    // A round trip to the server. The 0 lets the server create the name if nobody has used it yet,
    // so a program that asks for it later gets the same number.
    xcb_atom_t atom(const char* name) const
    {
        Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    std::string property(xcb_window_t window, xcb_atom_t name) const
    {
        // The length 1024 counts 32-bit units, so at most 4096 bytes come back. A window that has
        // gone by now gives no reply and reads as an empty string.
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr));
        if (!reply)
            return {};
        const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply.get()));
        return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
    }

    // Sets the whole mask this client has on the window, replacing an earlier one; other clients'
    // masks are not touched. The request may sit in xcb's buffer until a flush.
    void watch(xcb_window_t window, uint32_t mask) const
    {
        xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
    }

private:
    xcb_connection_t* connection_;
};

// Finds the window by two facts that may come in either order, mapped and titled. Build it before
// the program is launched, or the program's first events can be missed.
class Watcher {
public:
    Watcher(Display& display, std::string title)
        : x_(display), title_(std::move(title)), wmName_(x_.atom("_NET_WM_NAME")),
          protocols_(x_.atom("WM_PROTOCOLS")), deleteWindow_(x_.atom("WM_DELETE_WINDOW"))
    {
        // On the root this reports the creation and mapping of its direct children, which is where
        // a new top-level window first appears.
        x_.watch(x_.root(), XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY);
        xcb_flush(x_.get());
    }

    // The window once it is mapped with the title; nothing when the bound passes.
    std::optional<xcb_window_t> waitForWindow(Clock::time_point deadline)
    {
        pollfd readable{xcb_get_file_descriptor(x_.get()), POLLIN, 0};
        for (;;) {
            // Empty xcb's own queue before polling: while titled() waits for a reply, xcb may read
            // events off the socket too, and poll would not report those.
            while (xcb_generic_event_t* raw = xcb_poll_for_event(x_.get())) {
                Reply<xcb_generic_event_t> event(raw);
                if (auto found = handle(*event))
                    return found;
            }
            // A broken connection brings no more events, so the wait ends here and not at the
            // deadline.
            if (xcb_connection_has_error(x_.get()))
                return std::nullopt;
            const int left = remainingMs(deadline);
            if (left == 0 || poll(&readable, 1, left) <= 0)
                return std::nullopt;
        }
    }

    void askToClose(xcb_window_t window)
    {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = protocols_;
        message.data.data32[0] = deleteWindow_;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        xcb_send_event(x_.get(), 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        // Nothing uses the connection after this while the child is awaited, so an unflushed
        // request would never leave.
        xcb_flush(x_.get());
    }

private:
    // A part of the title is enough: "Zibbo" finds "Zibbo - Round 2". The older WM_NAME is read
    // only when _NET_WM_NAME does not match.
    bool titled(xcb_window_t window) const
    {
        return x_.property(window, wmName_).find(title_) != std::string::npos
            || x_.property(window, XCB_ATOM_WM_NAME).find(title_) != std::string::npos;
    }

    std::optional<xcb_window_t> handle(const xcb_generic_event_t& event)
    {
        // The top bit only marks events sent by another client; without the mask those would match
        // no case.
        switch (event.response_type & 0x7f) {
        case XCB_CREATE_NOTIFY: {
            // The title may come after the window is mapped.
            const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
            x_.watch(created.window, XCB_EVENT_MASK_PROPERTY_CHANGE);
            xcb_flush(x_.get());
            break;
        }
        case XCB_MAP_NOTIFY: {
            const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
            // Remembered even when the title does not match yet, so that a later title change can
            // complete the find. A title set before mapping is found here instead.
            mapped_.insert(mapped.window);
            if (titled(mapped.window))
                return mapped.window;
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
            if (mapped_.count(changed.window) && titled(changed.window))
                return changed.window;
            break;
        }
        default:
            break;
        }
        return std::nullopt;
    }

    Display& x_;
    std::string title_;
    xcb_atom_t wmName_;
    xcb_atom_t protocols_;
    xcb_atom_t deleteWindow_;
    std::set<xcb_window_t> mapped_;
};

int usage()
{
    std::fprintf(stderr, "usage: bench_launch TITLE LINGER_MS -- PROGRAM [ARGS...]\n"
                         "       bench_launch --until-exit -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[])
{
    std::vector<std::string> options;
    int command = 1;
    while (command < argc && std::strcmp(argv[command], "--") != 0)
        options.emplace_back(argv[command++]);
    // At least one word must follow "--". For "T 500 -- prog" argc is 5 and command stops at 3, so
    // 4 >= 5 lets it pass; without prog argc is 4 and the usage is shown.
    if (command + 1 >= argc)
        return usage();
    // Points into argv itself, whose closing null pointer is the end mark execvp needs.
    char** program = argv + command + 1;
    const auto deadline = Clock::now() + std::chrono::milliseconds(kBoundMs);

    if (options.size() == 1 && options[0] == "--until-exit") {
        const auto start = Clock::now();
        const pid_t child = launch(program);
        const int code = reap(child, deadline);
        std::printf("exit_ms=%.1f exit=%d\n", millisSince(start), code);
        return 0;
    }
    if (options.size() != 2)
        return usage();
    const int lingerMs = std::atoi(options[1].c_str());

    Display display;
    if (!display.ok()) {
        std::fprintf(stderr, "bench_launch: cannot open the X display\n");
        return 1;
    }
    // Made before the clock starts, so its round trips are not counted in the measured time.
    Watcher watcher(display, options[0]);
    const auto start = Clock::now();
    const pid_t child = launch(program);
    const std::optional<xcb_window_t> window = watcher.waitForWindow(deadline);
    // Read before anything else is done, so neither the linger nor the closing is part of it.
    const double shownMs = millisSince(start);
    if (!window) {
        kill(child, SIGKILL);
        reap(child, deadline);
        std::fprintf(stderr, "bench_launch: no window titled \"%s\" appeared\n", options[0].c_str());
        return 1;
    }
    // Let it settle as a user would see it, then close it.
    poll(nullptr, 0, lingerMs);
    watcher.askToClose(*window);
    const int code = reap(child, deadline);
    // The program's own exit code is only printed; the benchmark returns 0 whenever the window was
    // shown.
    std::printf("shown_ms=%.1f exit=%d\n", shownMs, code);
    return 0;
}
