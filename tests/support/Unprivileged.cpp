/*
 * Forks, drops root rights in the child, and hands work's result back as the exit status, which
 * keeps only its low 8 bits: 256 arrives as 0.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

int RunUnprivileged(const std::function<int()> &work)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        constexpr uid_t Nobody = 65534;
        // The user id goes last: after setuid the process may no longer change its groups.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(Nobody) != 0 || setuid(Nobody) != 0))
            _exit(100);
        // _exit skips the exit handlers and stream flushing that the child inherited from the test
        // program.
        _exit(work());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}
