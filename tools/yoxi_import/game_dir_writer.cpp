/*
 * Writes a set of files into a game directory so that they appear together or not at all. Each
 * write resolves its path against the root, following links only while they stay inside, and puts
 * the content in a temporary file beside its target. commit() then renames the temporaries into
 * place, moving existing files aside first so that a failed rename can be undone. A writer
 * destroyed before commit() removes its temporaries and the directories it made. In a dry run the
 * path checks still run, but nothing is written.
 */
#include "game_dir_writer.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

#include "game_path.h"
#include "png_writer.h"
#include "swf_raster.h"

namespace fs = std::filesystem;

namespace yoxi_import {

namespace {

// Compares text, so both paths must already be canonical. The character after the prefix matters:
// with root /g/a, /g/ab/x shares the prefix but is rejected because 'b' follows it, not '/'. A
// root that itself ends in '/' needs no such separator.
bool within(const fs::path& p, const fs::path& root) {
    const std::string r = root.string(), s = p.string();
    return s == r || (s.size() > r.size() && s.compare(0, r.size(), r) == 0 &&
                      (r.back() == '/' || s[r.size()] == '/'));
}

// A short name in the place's own directory: a long file name plus a suffix
// could pass the file system's limit, and a rename stays in one directory.
fs::path temporaryBeside(const fs::path& place, const char* kind, std::size_t index) {
    return place.parent_path() / ("." + std::string(kind) + "-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(index));
}

}  // namespace

GameDirWriter::GameDirWriter(const fs::path& gameDir, bool dryRun) : dryRun_(dryRun) {
    std::error_code ec;
    // Links in the root are resolved once here, since place() compares canonical targets with it.
    root_ = fs::canonical(gameDir, ec);
    if (ec || !fs::is_directory(root_)) {
        throw std::runtime_error("no game directory " + gameDir.string());
    }
}

GameDirWriter::~GameDirWriter() {
    if (!committed_) discard();
}

fs::path GameDirWriter::place(const std::string& relative) const {
    if (const char* refusal = shim::gamePathRefusal(relative)) {
        throw std::runtime_error(relative + " is not written: " + refusal);
    }
    fs::path at = root_;
    fs::path shown;
    // Parts that don't exist yet are accepted as they stand, because stage() makes the
    // directories. A link is replaced by its target before the next part is added, so later parts
    // are checked where they really lie.
    for (const fs::path& part : fs::path(relative).lexically_normal()) {
        if (part.empty() || part == ".") continue;
        at /= part;
        shown /= part;
        std::error_code ec;
        const fs::file_status status = fs::symlink_status(at, ec);
        if (ec || !fs::exists(status) || !fs::is_symlink(status)) continue;
        const fs::path resolved = fs::canonical(at, ec);
        if (ec) {
            throw std::runtime_error(relative + " is not written: " + shown.string() +
                                     " is a link to nothing");
        }
        if (!within(resolved, root_)) {
            throw std::runtime_error(relative + " would be written outside the game directory: " +
                                     shown.string() + " is a link that leads out of it");
        }
        at = resolved;
    }
    if (at == root_) throw std::runtime_error(relative + " names the game directory itself");
    return at;
}

// Returns the temporary file to write to, or an empty path in a dry run, which callers must not
// open.
fs::path GameDirWriter::stage(const std::string& relative) {
    const fs::path target = place(relative);
    if (fs::is_directory(target)) {
        throw std::runtime_error(relative + " is not written: a folder is in its place");
    }
    if (dryRun_) return fs::path();
    // The directories that are not there yet, made top first and kept in
    // mind, so that a failed import takes them away again.
    std::vector<fs::path> missing;
    // Collects from the deepest directory upwards: for a/b/x.png with neither directory present,
    // it gathers a/b and then a, so the loop below runs backwards to make a first.
    for (fs::path d = target.parent_path(); !fs::exists(fs::symlink_status(d)) && d != root_;
         d = d.parent_path()) {
        missing.push_back(d);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        std::error_code ec;
        if (!fs::create_directory(*it, ec) && ec) {
            throw std::runtime_error("cannot make the directory " + it->string() + ": " +
                                     ec.message());
        }
        madeDirectories_.push_back(*it);
    }
    // A second write to the same target reuses its temporary, so the later content wins and
    // commit() handles that target once.
    for (const Staged& s : staged_) {
        if (s.place == target) return s.temporary;
    }
    const fs::path temporary = temporaryBeside(target, "yoxi-new", staged_.size());
    std::error_code ignored;
    fs::remove(temporary,
               ignored);  // a leftover of an interrupted run (a link itself, not its target)
    // Recorded before any content is written, so discard() also removes a half-written file.
    staged_.push_back({temporary, target});
    return temporary;
}

void GameDirWriter::writeText(const std::string& relative, const std::string& text) {
    const fs::path temporary = stage(relative);
    if (dryRun_) return;
    std::ofstream f(temporary, std::ios::binary | std::ios::trunc);
    f << text;
    f.close();
    // Checked after close(), which flushes the buffer, so a late failure such as a full disk is
    // caught too.
    if (!f) throw std::runtime_error("cannot write " + (root_ / relative).string());
}

void GameDirWriter::writeImage(const std::string& relative, const swf::SwfImage& image) {
    const fs::path temporary = stage(relative);
    if (dryRun_) return;
    if (!pngwriter::writePng(temporary.string(), image.width, image.height,
                             swf::unpremultiplied(image))) {
        throw std::runtime_error("cannot write " + (root_ / relative).string());
    }
}

void GameDirWriter::commit() {
    if (dryRun_) {
        committed_ = true;
        return;
    }
    struct Replaced {
        fs::path place, old;
    };
    std::vector<Replaced> replaced;
    std::vector<fs::path> placed;
    try {
        for (std::size_t i = 0; i < staged_.size(); ++i) {
            const Staged& s = staged_[i];
            // Takes the same path as a failed rename: with failAfter_ at 2, two files are placed
            // and the third throws.
            if (placed.size() == failAfter_) {
                throw fs::filesystem_error("rename", s.temporary, s.place,
                                           std::make_error_code(std::errc::io_error));
            }
            if (fs::exists(fs::symlink_status(s.place))) {
                const fs::path old = temporaryBeside(s.place, "yoxi-old", i);
                fs::remove(old);
                fs::rename(s.place, old);
                // Noted only once the move has succeeded, so the rollback restores just what was
                // really moved.
                replaced.push_back({s.place, old});
            }
            fs::rename(s.temporary, s.place);
            placed.push_back(s.place);
        }
    } catch (const fs::filesystem_error& e) {
        std::error_code ignored;
        // New files go first, which frees their places for the old ones to be renamed back.
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) fs::remove(*it, ignored);
        for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
            fs::rename(it->old, it->place, ignored);
        }
        discard();
        committed_ = true;  // discarded already
        throw std::runtime_error(std::string("cannot put the files in place (") + e.what() +
                                 "); the game directory is as it was");
    }
    std::error_code ignored;
    // The old files are kept until every new one is in place; failing to delete one doesn't undo
    // the import.
    for (const Replaced& r : replaced) fs::remove(r.old, ignored);
    committed_ = true;
}

void GameDirWriter::discard() noexcept {
    std::error_code ignored;
    for (const Staged& s : staged_) fs::remove(s.temporary, ignored);
    // Children were added after their parents, so going backwards empties each parent before its
    // turn. A directory that holds anything else isn't removed, and the error is ignored.
    for (auto it = madeDirectories_.rbegin(); it != madeDirectories_.rend(); ++it) {
        fs::remove(*it, ignored);  // empty now: only what this writer put there
    }
    staged_.clear();
    madeDirectories_.clear();
}

}  // namespace yoxi_import
