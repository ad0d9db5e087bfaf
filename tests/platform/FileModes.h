#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <system_error>

namespace platform_test {

// Runs `body` where file and folder modes are enforced. Root ignores them, so as root the
// body runs in a child process that owns `dir` and drops to the unprivileged "nobody"
// user; the child's failed expectations print as usual and fail the test here.
inline void WithFileModesEnforced(const std::filesystem::path& dir, const std::function<void()>& body) {
    if (geteuid() != 0) {
        body();
        return;
    }
    constexpr uid_t kNobody = 65534;
    std::error_code ec;
    if (chown(dir.c_str(), kNobody, kNobody) != 0) FAIL() << "cannot hand " << dir << " over";
    for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (lchown(it->path().c_str(), kNobody, kNobody) != 0) FAIL() << "cannot hand " << it->path() << " over";
    }
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the unprivileged part died";
    EXPECT_NE(WEXITSTATUS(status), 3) << "cannot become an unprivileged user";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the unprivileged part failed (see above)";
}

}  // namespace platform_test
