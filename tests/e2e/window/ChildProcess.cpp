#include "tests/e2e/window/ChildProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

extern char** environ;

namespace bv::test {

pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
                 int fd3) {
    // Everything the child needs is made before the fork: after it only async-signal-safe calls.
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    char* const* environment = env.empty() ? environ : envp.data();
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    if (::prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || ::getppid() != parent) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    // dup2 clears close-on-exec on the copy; a pipe end that is fd 3 already keeps it, so clear it.
    if (fd3 == 3) ::fcntl(3, F_SETFD, 0);
    else if (fd3 >= 0) ::dup2(fd3, 3);
    ::execve(args[0], args.data(), environment);
    ::_exit(127);
}

}  // namespace bv::test
