// Writing into a game directory as one change. Every path is checked before
// anything is written: it must stay inside the game directory (no "..",
// no link that leads out of it or to nothing; a link from inside to inside
// is followed) and hold only names Windows can hold (no device names such as
// CON or COM1). Files are written under temporary names beside their places
// as they come, and put in place together by commit(); an import that fails
// before or during commit() leaves the game directory as it was.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace swf {
struct SwfImage;
}

namespace yoxi_import {

class GameDirWriter {
public:
    // With dryRun, paths are checked but nothing is written.
    GameDirWriter(const std::filesystem::path& gameDir, bool dryRun);
    // Without a commit(), what was written goes and the directories made go.
    ~GameDirWriter();
    GameDirWriter(const GameDirWriter&) = delete;
    GameDirWriter& operator=(const GameDirWriter&) = delete;

    // The place `relative` names, links inside the game directory followed.
    // Throws std::runtime_error naming the path and the reason when it would
    // be outside the game directory or a name Windows cannot hold.
    std::filesystem::path place(const std::string& relative) const;

    // Writes a file under a temporary name beside its place (checked as
    // place() does); a later write to the same place replaces it.
    void writeText(const std::string& relative, const std::string& text);
    void writeImage(const std::string& relative, const swf::SwfImage& image);

    // Puts every file written in its place, replacing what was there. When
    // a step fails, what was replaced is put back and it throws.
    void commit();

    // Tests only: commit() fails as a rename would once `renames` files are
    // in place.
    void failCommitAfterForTesting(std::size_t renames) { failAfter_ = renames; }

private:
    struct Staged {
        std::filesystem::path temporary;
        std::filesystem::path place;
    };
    std::filesystem::path stage(const std::string& relative);
    void discard() noexcept;

    std::filesystem::path root_;
    bool dryRun_;
    bool committed_ = false;
    std::size_t failAfter_ = ~std::size_t{0};
    std::vector<Staged> staged_;
    std::vector<std::filesystem::path> madeDirectories_;  // in the order made
};

}  // namespace yoxi_import
