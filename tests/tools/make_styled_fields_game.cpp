// Writes the movie of three styled text fields (swf_test_movies.h) to the
// file named by its argument: the build imports it with yoxi_import into a
// game directory that a Windows test draws with the real DLL.
#include <cstdio>

#include "swf_test_movies.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_styled_fields_game MOVIE.swf\n");
        return 2;
    }
    const swfwriter::Bytes movie = swftest::styledFieldsMovie();
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(movie.data(), 1, movie.size(), out) == movie.size();
    return std::fclose(out) == 0 && written ? 0 : 1;
}
