/*
 * Gives each test a scratch directory of its own: the constructor makes it and the destructor
 * deletes it with all its contents.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform_test {

// A fresh directory per test, removed afterwards (permissions restored first so a test
// that made it read-only still cleans up).
class TempDir {
public:
    TempDir() {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && base[0] ? base : "/tmp") + "/roadside-test-XXXXXX";
        // mkdtemp fills in the X's in place, so it needs a writable buffer. If it fails, path_
        // stays empty.
        if (char* made = mkdtemp(pattern.data())) path_ = made;
    }
    ~TempDir() {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            // Comes before the increment that descends into this entry, so a locked subdirectory
            // can be opened.
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    // A copy would delete the directory while the other object still used it.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace platform_test
