#pragma once

#include <cstdio>
#include <functional>
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

// Root passes by folder permissions, so what a user meets in a read-only folder
// is tried in a forked child that has dropped to nobody (uid and gid 65534);
// another user runs the work in place.
namespace AsOtherUser {

enum class Outcome { WorkTrue, WorkFalse, CannotRun };

inline Outcome run(const std::function<bool()>& work)
{
    if (geteuid() != 0)
        return work() ? Outcome::WorkTrue : Outcome::WorkFalse;
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return Outcome::CannotRun;
    if (child == 0) {
        const gid_t nobody = 65534;
        if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0
            || setresuid(nobody, nobody, nobody) != 0)
            _exit(3);
        _exit(work() ? 0 : 1);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
        return Outcome::CannotRun;
    return WEXITSTATUS(status) == 0 ? Outcome::WorkTrue : Outcome::WorkFalse;
}

} // namespace AsOtherUser
