#pragma once
// Starts a program (no shell) for a test: stdin from /dev/null, stdout and stderr into a file, an
// optional pipe end as fd 3, and a death signal so it ends with the test process even when that
// crashes (Xvfb and the player would otherwise outlive a test that failed hard).
#include <sys/types.h>

#include <string>
#include <vector>

namespace bv::test {

// The child's pid, or -1. env empty: this process's environment.
pid_t SpawnChild(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& output,
                 int fd3 = -1);

}  // namespace bv::test
