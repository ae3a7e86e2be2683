// A test run as root that does something as an ordinary user, for good: in a child process that drops root (its
// groups, group and user become that user's alone) before it acts, so the kernel judges every file and folder as
// it judges that user's programs. The parent waits for the child; what the child's act returned (0-254) is the
// answer, kNotThatUser when the child could not become the user or did not end by itself.
#pragma once

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>

// The user and group nobody, whose files no test process owns.
inline constexpr uid_t kUserNobody = 65534;
inline constexpr gid_t kGroupNobody = 65534;
inline constexpr int kNotThatUser = 255;

inline int RunAsUser(uid_t user, gid_t group, const std::function<int()>& act) {
    const pid_t child = ::fork();
    if (child < 0) return kNotThatUser;
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(kNotThatUser);
        int answer = kNotThatUser;
        try {
            answer = std::clamp(act(), 0, kNotThatUser - 1);
        } catch (...) {
        }
        ::_exit(answer);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return kNotThatUser;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : kNotThatUser;
}

inline int RunAsNobody(const std::function<int()>& act) { return RunAsUser(kUserNobody, kGroupNobody, act); }
