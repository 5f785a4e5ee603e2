// yoxi_import: turns a game's movies into scenes (registry rows, bundles
// and images) in its game directory.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game_dir.h"
#include "scene_import.h"

namespace {

// Printed through fputs or as a "%s" argument, never as a format string, so a percent sign may be
// added here freely. The density range is spelled out as 1 to 4: a change of kMaxDensity has to be
// repeated in this text by hand, as do the exit codes that main returns.
const char kUsage[] =
    "usage: yoxi_import [options] GAMEDIR MOVIE_OR_DIRECTORY...\n"
    "\n"
    "Imports each movie (a .swf file, or every .swf file of a directory) into\n"
    "GAMEDIR: its row in uiassets/scenes.tsv (updated in place), its bundle\n"
    "uiassets/scenes/<Name>.scene and its images under uiassets/scenes/<Name>/,\n"
    "<Name> being the movie's file name without its extension. Library symbols\n"
    "that code reaches by class or export name go to uiassets/scenes/<Name>/symbols/.\n"
    "Imported again, a movie keeps its row and scene, however you renamed them, and\n"
    "what you changed or added in them (uiassets/yoxi_import.tsv records what the\n"
    "importer wrote).\n"
    "\n"
    "options:\n"
    "  --dry-run   report what an import would keep, update, add and drop; write nothing\n"
    "  --force     take the movie's version of every line the importer wrote, your\n"
    "              changes to them too (your own lines, the row's name and stage stay)\n"
    "  --flatten   write only the whole first frame, as uiassets/scenes/<Name>/flatten.png\n"
    "  --all-symbols  write every sprite, button, shape and bitmap under symbols/, not\n"
    "              only those code reaches by class or export name\n"
    "  --symbol NAME  draw only the symbol NAME (a class or export name, or a character\n"
    "              id such as 12 or char12) alone, for a quick look: one PNG under\n"
    "              uiassets/scenes/<Name>/symbols/, or a frame directory (1.png, 2.png,\n"
    "              ...) for a sprite or button of several frames; the bundle and the\n"
    "              registry are left as they are\n"
    "  --density N  also write, next to each image X.png (frames of a frame directory\n"
    "              too), X@2x.png ... X@Nx.png: drawn at 2 ... N times the scale, each\n"
    "              exactly that many times X's size; the library draws the one that\n"
    "              fits a display larger than the stage (N from 1 to 4, default 1)\n"
    "  --help      this text\n"
    "\n"
    "One line per movie tells what was imported and skipped; the exit code is 1\n"
    "when any movie failed (the others are still imported), 2 for bad arguments.\n";

}  // namespace

// Works in three passes: the arguments are sorted into options and positionals, the positionals
// after the first are expanded into one list of movies, and the movies are imported one by one
// with the same options. Nothing is imported until the whole command line has been accepted, so a
// bad argument at its end still leaves the game directory alone.
int main(int argc, char** argv) {
    yoxi_import::ImportOptions options;
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes effect as soon as it is reached: a bad option before it has already ended the run
        // with 2, one after it is not looked at.
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--dry-run") {
            options.dryRun = true;
        } else if (a == "--force") {
            options.force = true;
        } else if (a == "--flatten") {
            options.flatten = true;
        } else if (a == "--all-symbols") {
            options.allSymbols = true;
        } else if (a == "--symbol") {
            // The next argument is taken as the name even when it starts with '-'; only a missing
            // or empty one is refused.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                std::fprintf(stderr, "yoxi_import: --symbol needs a name\n%s", kUsage);
                return 2;
            }
            options.symbol = argv[++i];
        } else if (a == "--density") {
            // A missing value becomes "", which the length test below turns down along with the
            // malformed ones.
            const char* n = i + 1 < argc ? argv[i + 1] : "";
            // Exactly one digit is accepted: "3" gives '3' - '0' = 3, while "0", "5" and "10" are
            // refused. The test holds only while kMaxDensity is a single digit.
            if (std::strlen(n) != 1 || n[0] < '1' || n[0] > '0' + yoxi_import::kMaxDensity) {
                std::fprintf(stderr, "yoxi_import: --density needs a number from 1 to %d\n%s",
                             yoxi_import::kMaxDensity, kUsage);
                return 2;
            }
            options.density = n[0] - '0';
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "yoxi_import: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            args.push_back(a);
        }
    }
    // args[0] is the game directory, so at least one movie or directory must follow it.
    if (args.size() < 2) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    std::vector<std::string> movies;
    for (std::size_t i = 1; i < args.size(); ++i) {
        for (const std::string& m : yoxi_import::movieFilesOf(args[i])) movies.push_back(m);
    }
    // The arguments were well formed but gave no movies, hence 1 and not 2.
    if (movies.empty()) {
        std::fprintf(stderr, "yoxi_import: no movies found\n");
        return 1;
    }
    int failed = 0;
    for (std::size_t i = 0; i < movies.size(); ++i) {
        // Progress goes to stderr, which leaves stdout with the result lines alone.
        if (movies.size() > 5) {
            std::fprintf(stderr, "[%zu/%zu] %s\n", i + 1, movies.size(), movies[i].c_str());
        }
        const yoxi_import::MovieResult r =
            yoxi_import::importMovieFile(args[0], movies[i], options);
        std::printf("%s\n", r.line.c_str());
        for (const std::string& l : r.symbolLines) std::printf("%s\n", l.c_str());
        // Piped output is usually block buffered; flushing shows each movie's result before the
        // next import starts.
        std::fflush(stdout);
        // A failure is only counted, so the remaining movies still get their turn.
        if (!r.ok) ++failed;
    }
    if (failed > 0) {
        std::fprintf(stderr, "yoxi_import: %d of %zu movies failed\n", failed, movies.size());
        return 1;
    }
    return 0;
}
