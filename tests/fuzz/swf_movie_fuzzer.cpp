// The movie reader and the importer on arbitrary files: the container in its
// three compressions, every tag the reader knows, and the import of what it
// read (nodes, images, frame directories and every symbol, drawn with cairo).
//
// A file is either read or refused with a SwfError; nothing else may escape.
// Whatever the file declares, the uncompressed movie and every decoded
// bitmap stay within the reader's limits, and every image the importer makes
// holds exactly its pixels and stays inside the scene's directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_check.h"
#include "scene_import.h"
#include "swf_error.h"
#include "swf_filtering.h"
#include "swf_movie.h"

namespace {

// Smaller than the tool's limits, so that a run spends its time on the
// format rather than on filling large buffers; the bounds are the same code.
swf::SwfLimits fuzzLimits() {
    swf::SwfLimits limits;
    limits.maxMovieBytes = 1u << 20;
    limits.maxBitmapPixels = 1u << 18;
    return limits;
}

// The work the filters of one import may take (swf_filtering.h): a
// hundredth of the tool's, still ten times what the real movies among the
// seeds take, so that no unit spends seconds blurring under the sanitizers.
constexpr double kFuzzFilterWork = swf::kMaxFilterWorkPerRenderer / 100;

// A relative path under `prefix` whose every part is a plain name.
bool staysInside(const std::string& path, const std::string& prefix) {
    if (path.compare(0, prefix.size(), prefix) != 0) return false;
    std::size_t start = prefix.size();
    while (true) {
        const std::size_t end = path.find('/', start);
        const std::string part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == ".." || part.find('\\') != std::string::npos)
            return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

bool holdsItsPixels(const swf::SwfImage& image) {
    return image.width >= 0 && image.height >= 0 &&
           image.rgba.size() == static_cast<std::size_t>(image.width) * image.height * 4;
}

}  // namespace

// fontconfig's configuration and font patterns: cairo loads them the first
// time a text field is drawn in a plain font of the system, and keeps them
// for the process (as tests/lsan.supp says for the host tests).
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const swf::SwfLimits limits = fuzzLimits();
    swf::SwfMovie movie;
    try {
        movie = swf::readSwfMovie(data, size, limits);
    } catch (const swf::SwfError& e) {
        FUZZ_CHECK(e.what()[0] != '\0');
        return 0;
    }
    FUZZ_CHECK(movie.header.fileLength <= limits.maxMovieBytes);
    for (const auto& [id, bitmap] : movie.bitmaps) {
        FUZZ_CHECK(bitmap.id == id);
        FUZZ_CHECK(static_cast<std::size_t>(bitmap.width) * bitmap.height <=
                   limits.maxBitmapPixels);
        FUZZ_CHECK(bitmap.rgba.size() ==
                   static_cast<std::size_t>(bitmap.width) * bitmap.height * 4);
        // Image data that cannot be decoded leaves the bitmap without pixels.
        FUZZ_CHECK(bitmap.undecodable.empty() || bitmap.rgba.empty());
    }

    // A movie beyond the import's bounds (an image larger than the
    // rasteriser's limits, a drawing or a scene of too many parts, images
    // taking too much memory, frames too far apart) is refused, like a
    // broken movie, and only for such a bound.
    yoxi_import::ImportedScene scene;
    try {
        scene = yoxi_import::importScene(movie, "Fuzz", true, 1, kFuzzFilterWork);
    } catch (const swf::SwfError& e) {
        const std::string what = e.what();
        const bool bound = what.find("exceeds") != std::string::npos ||
                           what.find("more than") != std::string::npos ||
                           what.find("lie so far apart") != std::string::npos;
        if (!bound) std::fprintf(stderr, "import refused for another reason: %s\n", what.c_str());
        FUZZ_CHECK(bound);
        return 0;
    }
    const std::string prefix = "uiassets/scenes/Fuzz/";
    for (const yoxi_import::ImportedImage& image : scene.images) {
        FUZZ_CHECK(staysInside(image.path, prefix));
        FUZZ_CHECK(holdsItsPixels(image.image));
    }
    for (const yoxi_import::ImportedSymbol& symbol : scene.symbols) {
        if (!symbol.path.empty()) FUZZ_CHECK(staysInside(symbol.path, prefix));
    }
    for (const std::string& line : scene.bundleLines)
        FUZZ_CHECK(line.find('\n') == std::string::npos && line.find('\r') == std::string::npos);
    return 0;
}
