#include "platform/browser_launcher.hpp"

#include <cerrno>
#include <csignal>
#include <string>
#include <system_error>
#include <thread>

#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

extern char** environ;

namespace gridwick {

namespace {

#if defined(__APPLE__)
constexpr const char* opener = "open";
#else
constexpr const char* opener = "xdg-open";
#endif

}  // namespace

bool open_browser(const std::string& url)
{
    // The opener is looked up on PATH and started directly, never through a
    // shell, so the URL reaches it as one argument whatever it holds.
    std::string program = opener;
    std::string argument = url;
    char* const argv[] = {program.data(), argument.data(), nullptr};

    // The opener starts with the default handling of every signal that we
    // ignore ourselves (SIGPIPE).
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    sigset_t default_signals;
    ::sigemptyset(&default_signals);
    ::sigaddset(&default_signals, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &default_signals);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    pid_t child = 0;
    const int failure = ::posix_spawnp(&child, opener, nullptr, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    if (failure != 0)
        return false;

    // Nobody waits for the opener, which may live as long as the browser it
    // starts; this thread collects its exit status so that it leaves no
    // zombie behind. Without the thread, the zombie stays until we exit.
    try {
        std::thread([child] {
            int status = 0;
            while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
    }
    return true;
}

}  // namespace gridwick
