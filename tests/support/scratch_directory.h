// A private working directory for one test or benchmark process: made under
// /tmp, entered, and removed with everything in it when the process is done,
// so runs of thousands of test processes (one per test under CTest) leave
// nothing behind. YOXI_KEEP_SCRATCH=1 keeps it, and says where, to look at
// what a failing test wrote.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace testsupport {

class ScratchDirectory {
public:
    // `stem` names the directory: /tmp/<stem>-XXXXXX. ok() is false (and
    // a line on stderr says why) when it could not be made or entered.
    explicit ScratchDirectory(const std::string& stem) : path_("/tmp/" + stem + "-XXXXXX") {
        if (mkdtemp(&path_[0]) == nullptr || chdir(path_.c_str()) != 0) {
            std::perror("scratch directory");
            path_.clear();
        }
    }
    ~ScratchDirectory() {
        if (path_.empty()) return;
        const char* keep = std::getenv("YOXI_KEEP_SCRATCH");
        if (keep != nullptr && *keep != '\0' && *keep != '0') {
            std::fprintf(stderr, "scratch directory kept: %s\n", path_.c_str());
            return;
        }
        namespace fs = std::filesystem;
        std::error_code error;
        fs::current_path("/tmp", error);
        // Tests make directories without write or search permission (the
        // game directory the library cannot write to): give them back first.
        for (auto it = fs::recursive_directory_iterator(
                 path_, fs::directory_options::skip_permission_denied, error);
             !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
            if (it->is_directory(error) && !it->is_symlink(error))
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, error);
        }
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, error);
        error.clear();
        fs::remove_all(path_, error);
        if (error)
            std::fprintf(stderr, "scratch directory %s not removed: %s\n", path_.c_str(),
                         error.message().c_str());
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace testsupport
