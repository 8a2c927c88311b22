// Runs a test command that has no main of ours (a gallery, a fuzzer, a script, the end-to-end
// harness) in a private home, as every test binary runs: HOME and the XDG folders in a temporary
// folder removed afterwards. Fails, naming the command, when the program's folders appeared in
// the real home meanwhile.
//   vq_private_home COMMAND [ARGUMENTS...]
#include "support/RealHomeGuard.h"
#include "support/TempHome.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace {

pid_t child = 0;

// A stop asked of the wrapper (ctest's deadline, Ctrl+C) goes to the command, which cleans up.
void forward(int signal)
{
    if (child > 0) {
        ::kill(child, signal);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: vq_private_home COMMAND [ARGUMENTS...]\n");
        return 2;
    }
    vq::test::RealHomeGuard guard;
    int status = 0;
    {
        const vq::test::TempHome home;
        std::signal(SIGTERM, forward);
        std::signal(SIGINT, forward);
        std::signal(SIGHUP, forward);
        child = ::fork();
        if (child < 0) {
            std::perror("vq_private_home: fork");
            return 2;
        }
        if (child == 0) {
            ::execvp(argv[1], argv + 1);
            std::fprintf(stderr, "vq_private_home: cannot run %s: %s\n", argv[1], std::strerror(errno));
            ::_exit(127);
        }
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }
    bool reached = false;
    for (const QString& path : guard.created()) {
        std::fprintf(stderr, "FAIL: %s reached the real home: it created %s\n", argv[1], qPrintable(path));
        reached = true;
    }
    if (reached) {
        return 1;
    }
    if (WIFSIGNALED(status)) {
        return 128 + WTERMSIG(status);
    }
    return WEXITSTATUS(status);
}
