// The movie reader against movies written by the project's own writer: the
// container in its three forms, tags in short and long form, every kind of
// character the importer uses, timelines and linkage, and the errors of
// truncated, corrupt and oversized movies.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <zlib.h>

#include "swf_error.h"
#include "swf_movie.h"
#include "swf_test_movies.h"
#include "swf_writer.h"

namespace {

namespace w = swfwriter;
using w::Bytes;

// Reading fails by throwing swf::SwfError. The limits default to a value-initialised SwfLimits, so
// a test that passes none runs under the reader's standard bounds.
swf::SwfMovie read(const Bytes& file, const swf::SwfLimits& limits = {}) {
    return swf::readSwfMovie(file.data(), file.size(), limits);
}

// A movie of one frame holding the given definitions and placements.
Bytes oneFrame(const w::TagList& tags, w::Compression c = w::Compression::None) {
    // The caller's list is copied because a ShowFrame is added to it. A movie built from n tags
    // therefore reads back as n + 1 tags, which matters wherever a test counts them.
    w::TagList all = tags;
    all.showFrame();
    // The frame size fixes the byte offsets in the expected messages. 640 x 480 pixels are 12800 x
    // 9600 twips, which take 15 signed bits each, so the rectangle is 5 + 4 * 15 = 65 bits, or 9
    // bytes. With the 8 header bytes before it and 4 for rate and count after it, the first tag
    // starts at byte 21. Changing the size can shift all of these.
    return w::movie(10, 640, 480, 30, 1, all, c);
}

// Turns a refusal into its message so that tests can compare text. Only SwfError is caught:
// another exception type goes through and fails the calling test, instead of passing for a
// refusal.
std::string errorOf(const Bytes& file, const swf::SwfLimits& limits = {}) {
    try {
        read(file, limits);
    } catch (const swf::SwfError& e) {
        return e.what();
    }
    // Returned when the movie was read, so a movie wrongly accepted shows up as a mismatch against
    // the expected message.
    return "no error";
}

// The builder works in version 3, so the body belongs in a DefineShape3 tag. Coordinates are
// twips, 20 to the pixel, which makes the square 20 pixels wide. The size of this body also
// decides where a tag after it starts.
w::Bytes redSquareShape(std::uint16_t id) {
    w::ShapeBuilder s(3);
    s.setFill1(s.solidFill({255, 0, 0, 255}));
    s.rectangle(0, 0, 400, 400);
    return s.defineShape(id, {0, 400, 0, 400});
}

// ---------------------------------------------------------------------------
// Container and header

TEST(SwfContainer, ReadsTheHeaderInEveryCompression) {
    // The writer and the reader each have their own compression enum, so every case pairs the one
    // to write with the one expected back.
    struct Case {
        w::Compression written;
        swf::SwfCompression read;
    };
    const Case cases[] = {{w::Compression::None, swf::SwfCompression::None},
                          {w::Compression::Zlib, swf::SwfCompression::Zlib},
                          {w::Compression::Lzma, swf::SwfCompression::Lzma}};
    for (const Case& c : cases) {
        SCOPED_TRACE(swf::compressionName(c.read));
        w::TagList tags;
        tags.add(swf::tag::DefineShape3, redSquareShape(1));
        tags.showFrame();
        tags.showFrame();
        // The declared frame count, 2, matches the two ShowFrame tags added above; the header's
        // count and the timeline's are checked separately below.
        const Bytes file = w::movie(9, 1280, 720, 29.97, 2, tags, c.written);
        const swf::SwfMovie m = read(file);
        EXPECT_EQ(m.header.compression, c.read);
        EXPECT_EQ(m.header.version, 9);
        EXPECT_EQ(m.header.frameSize.xMin, 0);
        // The header keeps the frame size in twips while width() and height() give pixels: 1280
        // pixels are stored as 25600.
        EXPECT_EQ(m.header.frameSize.xMax, 1280 * 20);
        EXPECT_EQ(m.header.frameSize.yMax, 720 * 20);
        EXPECT_DOUBLE_EQ(m.width(), 1280);
        EXPECT_DOUBLE_EQ(m.height(), 720);
        // 29.97 * 256 is 7672.32, stored as 7672, which reads back as 29.96875. That fraction is
        // exact in a double, so no tolerance is needed.
        EXPECT_DOUBLE_EQ(m.header.frameRate, 7672 / 256.0);  // 29.97 in 8.8
        EXPECT_EQ(m.header.frameCount, 2);
        EXPECT_EQ(m.timeline.frameCount(), 2u);
        ASSERT_EQ(m.shapes.count(1), 1u);
        // The declared length counts the movie uncompressed, header included. The same tags
        // written without compression give that number for the zlib and LZMA forms too.
        const w::Bytes plain = w::movie(9, 1280, 720, 29.97, 2, tags, w::Compression::None);
        EXPECT_EQ(m.header.fileLength, plain.size());
    }
}

TEST(SwfContainer, ReadsShortAndLongTags) {
    w::TagList tags;
    tags.add(swf::tag::SetBackgroundColor, w::setBackground({1, 2, 3}));
    // The last argument forces the long form on a body of 3 bytes that would fit the short one, so
    // the reader has to go by the form found and not by the length.
    tags.add(swf::tag::SetBackgroundColor, w::setBackground({4, 5, 6}), true);
    tags.add(swf::tag::DefineShape3, redSquareShape(7), true);
    const swf::SwfMovie m = read(oneFrame(tags));
    // Three tags added here and the ShowFrame that oneFrame appends.
    ASSERT_EQ(m.tags.size(), 4u);
    EXPECT_EQ(m.tags[0].code, swf::tag::SetBackgroundColor);
    EXPECT_FALSE(m.tags[0].longForm);
    EXPECT_EQ(m.tags[0].length, 3u);
    EXPECT_TRUE(m.tags[1].longForm);
    EXPECT_EQ(m.tags[1].length, 3u);
    // An offset is that of the tag's header. The short form takes 2 bytes before its 3-byte body;
    // the long form on the next line takes 2 + 4 = 6.
    EXPECT_EQ(m.tags[1].offset, m.tags[0].offset + 2 + 3);
    EXPECT_EQ(m.tags[2].offset, m.tags[1].offset + 6 + 3);
    EXPECT_EQ(m.tags[3].code, swf::tag::ShowFrame);
    EXPECT_EQ(m.background.b, 6);  // the last one counts
    EXPECT_EQ(m.shapes.at(7).fills.size(), 1u);
}

// ---------------------------------------------------------------------------
// Errors: the exact message names the place and the reason.

Bytes truncatedBy(Bytes b, std::size_t n) {
    // Works on its own copy, so the sound movie can be cut again for another case. n must not
    // exceed the size, or the unsigned subtraction wraps.
    b.resize(b.size() - n);
    return b;
}

// Each case damages one thing in a movie that is otherwise sound, so the message can be tied to
// that damage. The offsets patched below depend on the layout that oneFrame produces.
TEST(SwfContainer, RefusesBrokenMoviesWithAClearError) {
    w::TagList tags;
    tags.add(swf::tag::DefineShape3, redSquareShape(1));
    const Bytes plain = oneFrame(tags);
    const Bytes zlib = oneFrame(tags, w::Compression::Zlib);
    const Bytes lzma = oneFrame(tags, w::Compression::Lzma);
    Bytes corruptZlib = zlib;
    // Byte 8 is the first after the uncompressed 8-byte header. zlib checks its own header before
    // it puts out any data, hence the "after 0 bytes" expected below.
    corruptZlib[8] ^= 0xFF;  // the zlib header
    Bytes badLength = plain;
    // Bytes 4 to 7 hold the declared length, lowest byte first. Setting them to 4, 0, 0, 0
    // declares 4 bytes, less than the 8 of the header itself.
    badLength[4] = 4;
    badLength[5] = badLength[6] = badLength[7] = 0;
    Bytes huge = zlib;
    // Byte 7 is the highest of the length: 0x40 << 24 is 1073741824, and the lower bytes keep what
    // they had. This has to stay above the default limit for the case to hold.
    huge[7] = 0x40;  // declares 1 GiB and more
    // A tag whose long length runs past the end of the movie.
    w::TagList longTag;
    // Written in the long form so that there is a 32-bit length field to overwrite.
    longTag.add(swf::tag::DefineShape3, redSquareShape(1), true);
    Bytes overlong = oneFrame(longTag);
    // This comes to 23: the tag starts at 21 and its first 2 bytes hold the code.
    const std::size_t lengthAt = 8 + 9 + 4 + 2;  // header, rect (9 bytes here), rate, count, code
    // With the next line this makes the low half of the length 0x7FFF, or 32767 bytes, far more
    // than the movie has left.
    overlong[lengthAt] = 0xFF;
    overlong[lengthAt + 1] = 0x7F;
    // A shape cut short inside its records (its tag length shrunk with it).
    Bytes cutShape = redSquareShape(1);
    // Cutting the body before it is added keeps the tag's length true, so the container reads
    // cleanly and the error has to come from the shape's own records.
    cutShape.resize(cutShape.size() - 3);
    w::TagList cut;
    cut.add(swf::tag::DefineShape3, cutShape);

    struct Case {
        // Names the case in the trace of a failure.
        const char* what;
        Bytes file;
        // The start of the expected message, not always the whole of it: details such as how many
        // bytes were inflated are left off.
        std::string error;
    };
    // The cut zlib movie keeps 20 bytes, which is 8 of header and 12 of data. The cut LZMA movie
    // keeps 30: 8 of header, 4 of packed length, 5 of properties and 13 of data. Both get past
    // their headers and fail while decoding.
    const Case cases[] = {
        {"empty", {}, "not a movie: 0 bytes, shorter than the header"},
        {"not a movie", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0, 0},
         "not a movie: unknown signature"},
        {"declared length below the header", badLength,
         "corrupt header: declared length 4 is shorter than the header"},
        {"uncompressed and cut", truncatedBy(plain, 10),
         "truncated: the movie declares " + std::to_string(plain.size()) + " bytes, the file has " +
             std::to_string(plain.size() - 10)},
        {"zlib and cut", truncatedBy(zlib, zlib.size() - 20),
         "zlib movie: truncated: zlib data ends after "},
        {"zlib corrupt", corruptZlib,
         "zlib movie: corrupt zlib data (incorrect header check) after 0 bytes"},
        {"LZMA and cut", truncatedBy(lzma, lzma.size() - 30),
         "LZMA movie: truncated: LZMA data ends after "},
        {"declared length over the limit", huge, "declared length "},
        {"tag longer than the movie", overlong,
         "main timeline: truncated: tag DefineShape3 (32) at byte 21 declares "},
        {"shape cut inside", oneFrame(cut), "tag DefineShape3 at byte 21: truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string error = errorOf(c.file);
        // Compares only as many characters as the case gives. A shorter message is no problem for
        // substr, it merely fails to match, and the full text is printed.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << error;
    }
}

TEST(SwfContainer, DecompressionNeverGoesBeyondTheLimit) {
    // A small zlib movie that declares 5 MB: with a limit of 1 MB it is
    // refused before anything is inflated; within the limit it is truncated.
    w::TagList tags;
    // The list is empty, so the movie holds little more than its ShowFrame and inflates to far
    // less than the 5 MB declared next.
    Bytes file = oneFrame(tags, w::Compression::Zlib);
    const std::uint32_t declared = 5u << 20;
    // Only the declared length changes; the zlib data stays sound. The field is little-endian, so
    // copying the integer's bytes needs a little-endian host.
    std::memcpy(&file[4], &declared, 4);
    swf::SwfLimits limits;
    limits.maxMovieBytes = 1u << 20;
    // 5 << 20 is 5242880 and 1 << 20 is 1048576. The whole message is compared here, since nothing
    // in it depends on zlib.
    EXPECT_EQ(errorOf(file, limits), "declared length 5242880 exceeds the limit of 1048576 bytes");
    // The default limit lets 5 MB through, so reading goes on to the data and finds it too short.
    // 41 characters stop within "after", before the byte count.
    EXPECT_EQ(errorOf(file).substr(0, 41), "zlib movie: truncated: zlib data ends aft");

    // A bitmap whose pixel data inflates to far more than its size needs
    // (1 MiB of zeros for 2 x 2 pixels) yields its 16 bytes and no more.
    const Bytes zeros(1u << 20, 0);
    // packedSize goes into compress2 as the room available and comes out as the bytes used, which
    // is why the buffer is shrunk to it afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(zeros.size()));
    Bytes packed(packedSize);
    ASSERT_EQ(
        compress2(packed.data(), &packedSize, zeros.data(), static_cast<uLong>(zeros.size()), 9),
        Z_OK);
    packed.resize(packedSize);
    // The body is put together by hand because the pixel data is meant to disagree with the size
    // stated here. All numbers are little-endian: two bytes of id, one of format, two each of
    // width and height.
    Bytes body = {1, 0, 5, 2, 0, 2, 0};  // id 1, 32-bit, 2 x 2
    body.insert(body.end(), packed.begin(), packed.end());
    w::TagList bomb;
    bomb.add(swf::tag::DefineBitsLossless2, body);
    limits = {};
    // 64 KiB holds the packed movie easily, but is only a sixteenth of the 1 MiB that the pixel
    // data would inflate to.
    limits.maxMovieBytes = 64u << 10;
    const swf::SwfMovie m = read(oneFrame(bomb), limits);
    // 2 x 2 pixels of 4 bytes each are 16 bytes; the surplus zeros are not an error.
    EXPECT_EQ(m.bitmaps.at(1).rgba, Bytes(16, 0));

    // A bitmap over the pixel limit is refused before its data is inflated.
    Bytes big(4 * 4 * 4, 0x80);
    w::TagList bmp;
    bmp.add(swf::tag::DefineBitsLossless2, w::defineBitsLossless32(1, 4, 4, big, true));
    // The limits start afresh so that the pixel limit alone can cause the refusal.
    limits = {};
    // One less than the 4 x 4 = 16 pixels of the bitmap, the tightest limit that must still refuse
    // it.
    limits.maxBitmapPixels = 15;
    const std::string want =
        "tag DefineBitsLossless2 at byte 21: bitmap of 4x4 exceeds the limit of 15 pixels";
    EXPECT_EQ(errorOf(oneFrame(bmp), limits).substr(0, want.size()), want);
}

// Reads `file` in a child process whose address space may grow by 512 MiB at
// most: exit code 0 when the movie was read, 1 when it was refused.
void readWithLittleMemory(const Bytes& file) {
    // The limit set below applies to the whole address space, so what the process already uses has
    // to be known first; Linux reports it in this file.
    std::ifstream status("/proc/self/status");
    std::string line;
    unsigned long long sizeKb = 0;
    while (std::getline(status, line)) {
        // The 7 characters compared are the key with its colon. std::stoull skips the blanks after
        // it and stops at the unit, leaving the number of kB.
        if (line.compare(0, 7, "VmSize:") == 0) sizeKb = std::stoull(line.substr(7));
    }
    // RLIMIT_AS is an absolute size, hence the sum. For a process of 100000 kB it is 102400000 +
    // 536870912 = 639270912 bytes.
    const rlim_t limit = static_cast<rlim_t>((sizeKb << 10) + (512ull << 20));
    const rlimit space{limit, limit};
    // Code 2 means the limit could not be put in place. It differs from both outcomes of the read,
    // so a broken setup cannot pass for a result.
    if (sizeKb == 0 || setrlimit(RLIMIT_AS, &space) != 0) std::_Exit(2);
    try {
        // The movie itself is dropped; only whether it could be read matters. A std::bad_alloc is
        // not caught here, so it cannot lead to exit code 0 either.
        read(file);
    } catch (const swf::SwfError&) {
        std::_Exit(1);
    }
    // _Exit ends the child at once, without running the exit handlers and static destructors
    // inherited from the test program.
    std::_Exit(0);
}

TEST(SwfContainer, AnLzmaDictionaryIsNeverLargerThanTheMovie) {
    // The LZMA properties may declare a dictionary of up to 4 GiB, which the
    // decoder would allocate whatever the movie's size: a 200-byte movie
    // declaring one is read within a little memory, in a child process.
    w::TagList tags;
    tags.add(swf::tag::DefineShape3, redSquareShape(1));
    Bytes file = oneFrame(tags, w::Compression::Lzma);
    // The bytes patched below are dictionary bytes only in the LZMA layout, so the signature is
    // checked before anything is overwritten.
    ASSERT_EQ(std::string(file.begin(), file.begin() + 3), "ZWS");
    const std::uint32_t dictionary = 0xFFFFFFFFu;  // after 8 header and 4 length bytes, props[0]
    // The properties start at byte 12 with one byte of coding parameters; the dictionary size
    // fills bytes 13 to 16. All four become 0xFF, so byte order plays no part.
    std::memcpy(&file[12 + 1], &dictionary, 4);
    // The death test runs the call in a child, so the lowered limit ends with it and does not
    // touch later tests. A 4 GiB dictionary could not be allocated within the 512 MiB of growth
    // allowed.
    EXPECT_EXIT(readWithLittleMemory(file), testing::ExitedWithCode(0), "");
    // Nothing but an exit code comes back from the child, so the movie is read again here to look
    // at its content.
    EXPECT_EQ(read(file).shapes.count(1), 1u);
}

// ---------------------------------------------------------------------------
// Shapes

TEST(SwfShapes, ReadStylesAndEdgesOfEveryVersion) {
    // The same outline goes through all four shape tags; the expectations below branch only where
    // the formats differ.
    for (int version = 1; version <= 4; ++version) {
        SCOPED_TRACE(version);
        w::ShapeBuilder s(version);
        const int fill = s.solidFill({10, 20, 30, 40});
        // Only version 4 has the richer line style. After width and colour come start cap 1
        // (none), end cap 2 (square), join 2 (miter), the miter limit and the no-close flag. The
        // two caps differ so that a swap would be noticed.
        const int line = version >= 4 ? s.lineStyle2(60, {1, 2, 3, 4}, 1, 2, 2, 2.5, true)
                                      : s.lineStyle(60, {1, 2, 3, 4});
        s.setFill0(fill);
        s.setLine(line);
        s.moveTo(100, 200);
        // The format stores horizontal, vertical and general lines in different ways, so the
        // outline has one of each, and a curve, to take the reader through every kind of edge.
        s.lineTo(300, 200);            // horizontal
        s.lineTo(300, 500);            // vertical
        s.lineTo(100, 900);            // general
        s.curveTo(50, 600, 100, 200);  // curve back to the start
        // The lambda is called on the spot and builds the tag list for this version only; the
        // movie it leads to is kept in m, which the references below point into.
        const swf::SwfMovie m = read(oneFrame([&] {
            w::TagList t;
            // Slot 0 is a filler so that the version can serve as the index.
            const std::uint16_t codes[] = {0, swf::tag::DefineShape, swf::tag::DefineShape2,
                                           swf::tag::DefineShape3, swf::tag::DefineShape4};
            t.add(codes[version], s.defineShape(5, {50, 300, 200, 900}));
            return t;
        }()));
        const swf::SwfShape& shape = m.shapes.at(5);
        EXPECT_EQ(shape.version, version);
        // Bounds are given as xMin, xMax, yMin, yMax, so {50, 300, 200, 900} has its left edge at
        // 50 and its bottom at 900.
        EXPECT_EQ(shape.bounds.xMin, 50);
        EXPECT_EQ(shape.bounds.yMax, 900);
        ASSERT_EQ(shape.fills.size(), 1u);
        EXPECT_EQ(shape.fills[0].kind, swf::SwfFillKind::Solid);
        EXPECT_EQ(shape.fills[0].color.g, 20);
        // Versions 1 and 2 store colours without alpha, so the 40 given above is lost and the fill
        // reads as opaque.
        EXPECT_EQ(shape.fills[0].color.a, version >= 3 ? 40 : 255);
        ASSERT_EQ(shape.lines.size(), 1u);
        EXPECT_EQ(shape.lines[0].width, 60);
        EXPECT_EQ(shape.lines[0].color.b, 3);
        if (version == 4) {
            EXPECT_EQ(shape.lines[0].startCap, swf::SwfCap::None);
            EXPECT_EQ(shape.lines[0].endCap, swf::SwfCap::Square);
            EXPECT_EQ(shape.lines[0].join, swf::SwfJoin::Miter);
            EXPECT_DOUBLE_EQ(shape.lines[0].miterLimit, 2.5);
            EXPECT_TRUE(shape.lines[0].noClose);
        }
        ASSERT_EQ(shape.edges.size(), 4u);
        const swf::SwfEdge& h = shape.edges[0];
        EXPECT_EQ(h.x0, 100);
        EXPECT_EQ(h.y0, 200);
        EXPECT_EQ(h.x1, 300);
        EXPECT_EQ(h.y1, 200);
        // Style indices on an edge count from 1, and 0 means none. Only fill 0 and the line were
        // selected, so fill 1 stays 0.
        EXPECT_EQ(h.fill0, 1u);
        EXPECT_EQ(h.fill1, 0u);
        EXPECT_EQ(h.line, 1u);
        // Edge records hold distances, but the reader gives absolute positions: this one starts at
        // y 200 and goes down 300.
        EXPECT_EQ(shape.edges[1].y1, 500);
        EXPECT_EQ(shape.edges[2].x1, 100);
        EXPECT_EQ(shape.edges[2].y1, 900);
        const swf::SwfEdge& c = shape.edges[3];
        EXPECT_TRUE(c.curved);
        // The control point is absolute as well. The curve starts at (100, 900), so the point is
        // 50 to the left and 300 up from there.
        EXPECT_EQ(c.cx, 50);
        EXPECT_EQ(c.cy, 600);
        EXPECT_EQ(c.x1, 100);
        EXPECT_EQ(c.y1, 200);
    }
}

TEST(SwfShapes, ReadGradientAndBitmapFills) {
    // Version 4 is needed for the focal gradient, which the earlier shape tags do not have.
    w::ShapeBuilder s(4);
    const w::Matrix gm{0.05, 0.01, -0.01, 0.05, 400, 300};
    // The type byte selects the kind: 0x10 linear, 0x12 radial, 0x13 focal. The two numbers after
    // the stops are the spread mode and the interpolation: here 1 for reflect and 1 for linear
    // RGB, while the radial fill has 2 for repeat.
    s.gradientFill(0x10, gm, {{0, {255, 0, 0, 255}}, {255, {0, 0, 255, 128}}}, 1, 1);
    s.gradientFill(0x12, w::Matrix::scale(0.1, 0.1),
                   {{0, {1, 1, 1, 255}}, {128, {2, 2, 2, 255}}, {255, {3, 3, 3, 255}}}, 2, 0);
    s.gradientFill(0x13, w::Matrix::scale(0.1, 0.1), {{0, {0, 0, 0, 255}}, {255, {9, 9, 9, 255}}},
                   0, 0, -0.5);
    // Types 0x40 to 0x43 cover every pairing of repeated or clipped with smoothed or not. No tag
    // defines bitmap 9 in this movie: the reader keeps the id and does not demand that it exists.
    s.bitmapFill(0x40, 9, w::Matrix::scale(20, 20));
    s.bitmapFill(0x41, 9, w::Matrix::scale(20, 20, 40, 60));
    s.bitmapFill(0x42, 9, {});
    s.bitmapFill(0x43, 9, {});
    // One fill is enough to draw with. The other six are only declared, and still have to turn up
    // in the shape's list.
    s.setFill1(1);
    s.rectangle(0, 0, 200, 200);
    w::TagList t;
    t.add(swf::tag::DefineShape4, s.defineShape(2, {0, 200, 0, 200}));
    // This must be a copy: the movie is a temporary that is gone at the end of the statement, and
    // a reference into it would dangle.
    const swf::SwfShape shape = read(oneFrame(t)).shapes.at(2);
    ASSERT_EQ(shape.fills.size(), 7u);
    const swf::SwfFillStyle& lin = shape.fills[0];
    EXPECT_EQ(lin.kind, swf::SwfFillKind::LinearGradient);
    // Matrix factors are stored as 16.16 fixed point. 0.05 is not exact there, but the error is at
    // most 1/65536, about 0.000015, well within the tolerance.
    EXPECT_NEAR(lin.matrix.a, 0.05, 1e-4);
    EXPECT_NEAR(lin.matrix.b, 0.01, 1e-4);
    EXPECT_NEAR(lin.matrix.c, -0.01, 1e-4);
    EXPECT_EQ(lin.matrix.tx, 400);
    EXPECT_EQ(lin.spread, swf::SwfSpread::Reflect);
    EXPECT_TRUE(lin.linearRgb);
    ASSERT_EQ(lin.stops.size(), 2u);
    EXPECT_EQ(lin.stops[1].ratio, 255);
    EXPECT_EQ(lin.stops[1].color.b, 255);
    EXPECT_EQ(lin.stops[1].color.a, 128);
    EXPECT_EQ(shape.fills[1].kind, swf::SwfFillKind::RadialGradient);
    EXPECT_EQ(shape.fills[1].spread, swf::SwfSpread::Repeat);
    EXPECT_EQ(shape.fills[1].stops.size(), 3u);
    EXPECT_EQ(shape.fills[2].kind, swf::SwfFillKind::FocalGradient);
    // Compared as exact because the focal point is an 8.8 number, in which -0.5 is -128/256.
    EXPECT_DOUBLE_EQ(shape.fills[2].focalPoint, -0.5);
    struct BitmapCase {
        bool repeat, smoothed;
    };
    // In the order in which types 0x40 to 0x43 were added above.
    const BitmapCase bitmaps[] = {{true, true}, {false, true}, {true, false}, {false, false}};
    for (int i = 0; i < 4; ++i) {
        // The three gradients come first, so the bitmap fills are at indices 3 to 6.
        const swf::SwfFillStyle& f = shape.fills[3 + i];
        EXPECT_EQ(f.kind, swf::SwfFillKind::Bitmap);
        EXPECT_EQ(f.bitmapId, 9);
        EXPECT_EQ(f.bitmapRepeat, bitmaps[i].repeat) << i;
        EXPECT_EQ(f.bitmapSmoothed, bitmaps[i].smoothed) << i;
    }
    EXPECT_DOUBLE_EQ(shape.fills[4].matrix.a, 20);
    EXPECT_EQ(shape.fills[4].matrix.ty, 60);
}

// In the file, indices start again at 1 after a new style array, whereas the reader keeps one list
// for the whole shape. An index from a later group therefore has to be raised by the number of
// styles before it.
TEST(SwfShapes, NewStyleArraysKeepIndicesApartAndFillBothSides) {
    w::ShapeBuilder s(2);
    const int a = s.solidFill({1, 0, 0, 255});
    const int b = s.solidFill({2, 0, 0, 255});
    s.setFill0(a);
    s.setFill1(b);
    s.moveTo(0, 0);
    s.lineTo(100, 0);
    // From here on the record's own indices refer to the new arrays: the next fill is number 1 of
    // its group though it is the third of the shape.
    s.newStyles();
    const int c = s.solidFill({3, 0, 0, 255});
    const int l = s.lineStyle(20, {4, 0, 0, 255});
    s.setFill1(c);
    s.setLine(l);
    // A separate line away from the first, so each of the two edges belongs to one style group
    // alone.
    s.moveTo(0, 100);
    s.lineTo(100, 100);
    w::TagList t;
    t.add(swf::tag::DefineShape2, s.defineShape(3, {0, 100, 0, 100}));
    const swf::SwfShape shape = read(oneFrame(t)).shapes.at(3);
    ASSERT_EQ(shape.fills.size(), 3u);
    ASSERT_EQ(shape.edges.size(), 2u);
    EXPECT_EQ(shape.edges[0].fill0, 1u);
    EXPECT_EQ(shape.edges[0].fill1, 2u);
    // No line style existed when the first edge was drawn.
    EXPECT_EQ(shape.edges[0].line, 0u);
    // The second group's fill 1 is the shape's third fill; fill 0 is reset.
    EXPECT_EQ(shape.edges[1].fill0, 0u);
    // Two fills came before the second group, so its fill 1 becomes 2 + 1 = 3.
    EXPECT_EQ(shape.edges[1].fill1, 3u);
    // Taking off 1 turns the style index into a position in the vector. The red value, different
    // for each style, proves that the index leads to the right one.
    EXPECT_EQ(shape.fills[shape.edges[1].fill1 - 1].color.r, 3);
    EXPECT_EQ(shape.lines[shape.edges[1].line - 1].color.r, 4);
}

TEST(SwfShapes, AStyleIndexBeyondTheArrayIsAnError) {
    w::ShapeBuilder s(3);
    s.solidFill({1, 0, 0, 255});
    s.solidFill({1, 0, 0, 255});
    s.setFill1(3);  // fits in the two bits, but there are only two fills
    s.rectangle(0, 0, 10, 10);
    w::TagList t;
    t.add(swf::tag::DefineShape3, s.defineShape(1, {0, 10, 0, 10}));
    // The first 63 characters end inside "(at byte", so the position within the shape data is left
    // open.
    EXPECT_EQ(errorOf(oneFrame(t)).substr(0, 63),
              "tag DefineShape3 at byte 21: fill style 3 does not exist (at by");
}

// ---------------------------------------------------------------------------
// Bitmaps

std::vector<std::uint8_t> pixel(const swf::SwfBitmap& b, int x, int y) {
    // Rows follow each other without padding, 4 bytes to a pixel. In a bitmap 3 wide, (2, 1) is at
    // (1 * 3 + 2) * 4 = 20. There is no range check, so the bitmap must have been decoded and the
    // point must lie inside it.
    const std::size_t i = (static_cast<std::size_t>(y) * b.width + x) * 4;
    return {b.rgba[i], b.rgba[i + 1], b.rgba[i + 2], b.rgba[i + 3]};
}

using Px = std::vector<std::uint8_t>;

// The pixels go in with straight alpha and must come out with colour multiplied by alpha. Formats
// without alpha have to come out opaque instead.
TEST(SwfBitmaps, DecodeLosslessFormatsPremultiplied) {
    // 3 x 2 pixels, straight RGBA.
    const Bytes rgba = {255, 0,   0,   255, 0,  255, 0,  128, 0,   0,   255, 0,
                        255, 255, 255, 255, 10, 20,  30, 255, 200, 100, 50,  51};
    const std::vector<w::Color> palette = {{255, 0, 0, 255}, {0, 0, 255, 128}};
    const Bytes indices = {0, 1, 1, 0, 0, 1};
    // Five bits per channel, red on top: 0x7C00 is pure red and 0x7FFF white. 0x4210 has 16 in
    // every channel, a middle value that shows how 5 bits are widened to 8.
    const std::vector<std::uint16_t> px15 = {0x7C00, 0x03E0, 0x001F, 0x7FFF, 0, 0x4210};
    w::TagList t;
    t.add(swf::tag::DefineBitsLossless2, w::defineBitsLossless32(1, 3, 2, rgba, true));
    // The same pixels without alpha: the one with alpha 0 must come back here as opaque blue, not
    // as transparent.
    t.add(swf::tag::DefineBitsLossless, w::defineBitsLossless32(2, 3, 2, rgba, false));
    t.add(swf::tag::DefineBitsLossless2,
          w::defineBitsLosslessMapped(3, 3, 2, palette, indices, true));
    t.add(swf::tag::DefineBitsLossless,
          w::defineBitsLosslessMapped(4, 3, 2, palette, indices, false));
    t.add(swf::tag::DefineBitsLossless, w::defineBitsLossless15(5, 3, 2, px15));
    const swf::SwfMovie m = read(oneFrame(t));
    ASSERT_EQ(m.bitmaps.size(), 5u);
    struct Case {
        std::uint16_t id;
        int x, y;
        Px expected;
    };
    // Worked values: bitmap 1 at (2, 1) has alpha 51, a fifth of 255, so 200, 100, 50 become 40,
    // 20, 10. In bitmap 5, a channel of 16 gives 16 * 255 / 31 = 131.6, cut to 131. The file pads
    // rows to 4 bytes, so the 6 bytes of three 15-bit pixels take 8, and the second row checks
    // that the padding is skipped.
    const Case cases[] = {
        {1, 0, 0, {255, 0, 0, 255}},     {1, 1, 0, {0, 128, 0, 128}},
        {1, 2, 0, {0, 0, 0, 0}},         {1, 2, 1, {40, 20, 10, 51}},
        {2, 1, 0, {0, 255, 0, 255}},     {2, 2, 0, {0, 0, 255, 255}},
        {3, 1, 0, {0, 0, 128, 128}},     {3, 0, 1, {255, 0, 0, 255}},
        {4, 1, 0, {0, 0, 255, 255}},     {5, 0, 0, {255, 0, 0, 255}},
        {5, 1, 0, {0, 255, 0, 255}},     {5, 0, 1, {255, 255, 255, 255}},
        {5, 2, 1, {131, 131, 131, 255}},
    };
    for (const Case& c : cases) {
        const swf::SwfBitmap& b = m.bitmaps.at(c.id);
        EXPECT_EQ(b.width, 3);
        EXPECT_EQ(b.height, 2);
        EXPECT_EQ(pixel(b, c.x, c.y), c.expected)
            << "bitmap " << c.id << " at " << c.x << "," << c.y;
    }
}

TEST(SwfBitmaps, DecodeJpegPngAndGifData) {
    // 8 x 8: left half orange, right half blue.
    Bytes rgb, rgba, alpha;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            const Bytes c = x < 4 ? Bytes{240, 120, 0} : Bytes{0, 60, 200};
            rgb.insert(rgb.end(), c.begin(), c.end());
            rgba.insert(rgba.end(), c.begin(), c.end());
            // The PNG's alpha changes from left to right while the separate plane on the next line
            // changes from top to bottom, so the two cannot be mistaken for each other.
            rgba.push_back(x < 4 ? 255 : 100);
            alpha.push_back(y < 4 ? 255 : 0);
        }
    }
    const Bytes jpeg = w::encodeJpeg(8, 8, rgb);
    Bytes tables, image;
    // DefineBits keeps its decoding tables in a JPEGTables tag shared by the movie, so the encoded
    // picture is divided into the two parts and the reader has to join them again.
    swftest::splitJpeg(jpeg, tables, image);
    w::TagList t;
    t.add(swf::tag::JPEGTables, tables);
    // The helper for DefineBitsJPEG2 serves here as well, because both bodies are an id followed
    // by the image data.
    t.add(swf::tag::DefineBits, w::defineBitsJpeg2(1, image));
    t.add(swf::tag::DefineBitsJPEG2, w::defineBitsJpeg2(2, jpeg));
    t.add(swf::tag::DefineBitsJPEG3, w::defineBitsJpeg3(3, jpeg, alpha));
    // The tag may carry a PNG despite its name; the reader has to tell the format from the data,
    // as the check of format below confirms.
    t.add(swf::tag::DefineBitsJPEG2, w::defineBitsJpeg2(4, w::encodePng(8, 8, rgba)));
    const swf::SwfMovie m = read(oneFrame(t));
    ASSERT_EQ(m.bitmaps.size(), 4u);
    auto near = [](const Px& got, const Px& want) {
        for (int i = 0; i < 4; ++i) {
            // JPEG is lossy, so each channel may be off by up to 6. The bytes are promoted to int
            // before the subtraction, so the difference can be negative.
            if (std::abs(got[i] - want[i]) > 6) return false;
        }
        return true;
    };
    for (std::uint16_t id : {1, 2, 3}) {
        const swf::SwfBitmap& b = m.bitmaps.at(id);
        EXPECT_STREQ(b.format, "jpeg");
        ASSERT_EQ(b.width, 8);
        // Both sample points lie in the upper half, where the alpha plane of bitmap 3 is 255, so
        // one expectation fits all three bitmaps.
        EXPECT_TRUE(near(pixel(b, 1, 1), {240, 120, 0, 255})) << id;
        EXPECT_TRUE(near(pixel(b, 6, 2), {0, 60, 200, 255})) << id;
    }
    // The alpha plane: the lower half transparent, colour premultiplied away.
    EXPECT_EQ(pixel(m.bitmaps.at(3), 1, 6), (Px{0, 0, 0, 0}));
    const swf::SwfBitmap& png = m.bitmaps.at(4);
    EXPECT_STREQ(png.format, "png");
    // PNG is lossless, so only premultiplication changes the colour: 60 * 100 / 255 = 23.5 becomes
    // 24 and 200 * 100 / 255 = 78.4 becomes 78, rounded to the nearest.
    EXPECT_EQ(pixel(png, 6, 6), (Px{0, 24, 78, 100}));
}

// A Huffman table of JPEG data may count up to 256 codes; the decoder fills
// a table of that size without looking, so data counting more (a hostile
// movie's) is refused before it is decoded, wherever the table lies; and
// so is a scan using tables never defined, which the decoder would read
// from uninitialised memory. The bitmap is then kept as not decodable, with
// no pixels and the reason; the movie still reads.
TEST(SwfBitmaps, RefuseUnsoundJpegHuffmanTables) {
    Bytes rgb(8 * 8 * 3, 90);
    const Bytes jpeg = w::encodeJpeg(8, 8, rgb);
    // The counts of the n-th table of the first DHT segment set to 255 each;
    // with `padding`, bytes that are no marker before the segment (which
    // the decoder passes over to the next marker).
    auto corrupt = [](Bytes data, int table, bool padding) {
        // Starts after the two bytes of the start-of-image marker and hops from segment to
        // segment. The big-endian length counts its own 2 bytes but not the marker's, hence the 2
        // added at each hop.
        std::size_t at = 2;
        while (at + 4 <= data.size() && !(data[at] == 0xFF && data[at + 1] == 0xC4)) {
            at += 2 + ((data[at + 2] << 8) | data[at + 3]);
        }
        EXPECT_LT(at + 4, data.size()) << "no DHT segment";
        if (table < 0) {  // no tables at all
            // Removes the marker and the whole segment by the same sum as the walk, so the data
            // around it stays well formed.
            data.erase(data.begin() + static_cast<std::ptrdiff_t>(at),
                       data.begin() + static_cast<std::ptrdiff_t>(
                                          at + 2 + ((data[at + 2] << 8) | data[at + 3])));
            return data;
        }
        if (padding) {
            data.insert(data.begin() + static_cast<std::ptrdiff_t>(at), {0x00, 0x11, 0x22});
            // The segment has moved by the three bytes inserted before it.
            at += 3;
        }
        // Skips the marker and the length, 2 bytes each, to the first table's byte of class and
        // number.
        std::size_t t = at + 4;
        // A table is that one byte, 16 counts and then one symbol for each code counted. With 12
        // codes, for example, the next table is 17 + 12 = 29 bytes on.
        for (int k = 0; k < table && t + 17 <= data.size(); ++k) {
            std::size_t codes = 0;
            for (int i = 1; i <= 16; ++i) codes += data[t + i];
            t += 17 + codes;
        }
        // 16 counts of 255 make 4080 codes against the 256 allowed. The symbols and the segment's
        // length stay as they were, so the counts alone are wrong.
        for (int i = 1; i <= 16 && t + i < data.size(); ++i) data[t + i] = 255;
        return data;
    };
    struct Case {
        const char* what;
        std::uint16_t tag;
        int table;  // -1: the tables' segment left out
        bool padding = false;
    };
    const Case cases[] = {
        {"the first table of DefineBitsJPEG2", swf::tag::DefineBitsJPEG2, 0},
        {"the last table of its segment", swf::tag::DefineBitsJPEG2, 3},
        {"in JPEGTables, for DefineBits", swf::tag::DefineBits, 1},
        // Before the frame's header the decoder looks past them.
        {"after bytes that are no marker", swf::tag::DefineBits, 0, true},
        {"scans using tables never defined", swf::tag::DefineBitsJPEG2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        // DefineBits takes its tables from the shared tag, so the damage goes there and the image
        // part stays sound. This checks that the shared tables are examined too.
        if (c.tag == swf::tag::DefineBits) {
            Bytes tables, image;
            swftest::splitJpeg(jpeg, tables, image);
            t.add(swf::tag::JPEGTables, corrupt(tables, c.table, c.padding));
            t.add(swf::tag::DefineBits, w::defineBitsJpeg2(1, image));
        } else {
            t.add(c.tag, w::defineBitsJpeg2(1, corrupt(jpeg, c.table, c.padding)));
        }
        const std::string want = c.table < 0 ? "a scan using one not defined before it"
                                             : "a JPEG Huffman table of more than 256 codes";
        const swf::SwfMovie m = read(oneFrame(t));
        // The read must not throw: the bitmap keeps its place in the map even though it could not
        // be decoded.
        ASSERT_EQ(m.bitmaps.count(1), 1u);
        const swf::SwfBitmap& b = m.bitmaps.at(1);
        // rfind with position 0 tests for a prefix. The specific reason is then looked for
        // anywhere in the text, since other words may surround it.
        EXPECT_EQ(b.undecodable.rfind("image data cannot be decoded (", 0), 0u) << b.undecodable;
        EXPECT_NE(b.undecodable.find(want), std::string::npos) << b.undecodable;
        EXPECT_EQ(b.width, 0);
        EXPECT_TRUE(b.rgba.empty());
    }
}

// Image data the decoders cannot take costs that bitmap alone, kept with no
// pixels and the reason: data stb_image refuses, lossless pixels or a JPEG
// alpha plane whose zlib data is corrupt or ends early. A good bitmap after
// it reads as usual.
TEST(SwfBitmaps, UndecodableImageDataLeavesTheBitmapWithoutPixels) {
    const Bytes jpeg = w::encodeJpeg(2, 2, Bytes(2 * 2 * 3, 200));
    const Bytes good = w::defineBitsLossless32(1, 2, 2, Bytes(2 * 2 * 4, 255), true);
    Bytes corruptPixels = good;
    // 2 bytes of id, 1 of format and 2 each of width and height put the zlib data at byte 7.
    corruptPixels[7] ^= 0xFF;  // the zlib header after id, format and size
    Bytes shortPixels = good;
    // zlib data ends in a checksum of 4 bytes, so cutting 6 also takes the end of the compressed
    // pixels themselves.
    shortPixels.resize(shortPixels.size() - 6);
    Bytes corruptAlpha = w::defineBitsJpeg3(1, jpeg, Bytes(4, 128));
    // The id takes 2 bytes and the length of the JPEG data 4; the alpha plane follows that data.
    // The picture itself stays sound, so only the plane can fail.
    corruptAlpha[6 + jpeg.size()] ^= 0xFF;  // after id, length and the JPEG data
    struct Case {
        const char* what;
        std::uint16_t tag;
        Bytes body;
        // Ends at the bracket where the rest is the image decoder's own wording, and goes further
        // where the reader names the part and the fault.
        const char* reason;
    };
    const Case cases[] = {
        {"garbage after a JPEG start marker", swf::tag::DefineBitsJPEG2,
         w::defineBitsJpeg2(1, {0xFF, 0xD8, 0x13, 0x37, 0x00, 0x42}),
         "image data cannot be decoded ("},
        {"a PNG signature and nothing sound", swf::tag::DefineBitsJPEG2,
         w::defineBitsJpeg2(1, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3}),
         "image data cannot be decoded ("},
        {"lossless pixels of corrupt zlib data", swf::tag::DefineBitsLossless2, corruptPixels,
         "image data cannot be decoded (pixels: corrupt zlib data"},
        {"lossless pixels whose zlib data ends early", swf::tag::DefineBitsLossless2, shortPixels,
         "image data cannot be decoded (pixels: truncated"},
        {"a JPEG alpha plane of corrupt zlib data", swf::tag::DefineBitsJPEG3, corruptAlpha,
         "image data cannot be decoded (alpha plane: corrupt zlib data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w::TagList t;
        t.add(c.tag, c.body);
        // Placed after the broken bitmap to show that reading continues with the next tag.
        t.add(swf::tag::DefineBitsLossless2,
              w::defineBitsLossless32(2, 2, 2, Bytes(2 * 2 * 4, 255), true));
        const swf::SwfMovie m = read(oneFrame(t));
        ASSERT_EQ(m.bitmaps.size(), 2u);
        const swf::SwfBitmap& b = m.bitmaps.at(1);
        EXPECT_EQ(b.undecodable.rfind(c.reason, 0), 0u) << b.undecodable;
        EXPECT_EQ(b.width, 0);
        EXPECT_TRUE(b.rgba.empty());
        EXPECT_TRUE(m.bitmaps.at(2).undecodable.empty());
        // Opaque white, which premultiplying leaves unchanged.
        EXPECT_EQ(m.bitmaps.at(2).rgba, Bytes(16, 255));
    }
}

// ---------------------------------------------------------------------------
// Fonts and text

w::GlyphDef squareGlyph(std::uint16_t code, std::int32_t size) {
    // Glyph outlines have no styles of their own, so fill 1 is selected without being defined and
    // only marks the inside. y grows downwards and the baseline is at 0, so the square stands on
    // it from -size to 0. The advance is a tenth wider than the square, 880 for a size of 800, and
    // has to fit 16 bits.
    w::ShapeBuilder g(1);
    g.setFill1(1);
    g.rectangle(0, -size, size, size);
    return {g.glyph(), code, static_cast<std::int16_t>(size + size / 10)};
}

TEST(SwfText, ReadsFontsTextsAndTextFields) {
    const std::vector<w::GlyphDef> glyphs = {squareGlyph('A', 800), squareGlyph('B', 600)};
    w::TagList t;
    // The first font format gets no name: it holds outlines only, so the checks on font 1 stop at
    // its glyphs.
    t.add(swf::tag::DefineFont, w::defineFont1(1, glyphs));
    t.add(swf::tag::DefineFont2, w::defineFont2(2, 2, "Menu Sans", glyphs));
    t.add(swf::tag::DefineFont3, w::defineFont2(3, 3, "Wide", glyphs, true));
    w::TextRun first;
    first.font = 2;
    first.height = 400;
    first.hasColor = true;
    first.color = {10, 20, 30, 200};
    first.hasX = first.hasY = true;
    first.x = 40;
    first.y = 360;
    // Each pair is a glyph's index in the font and its advance. The advances matter beyond this
    // run, because they decide where the next one starts.
    first.glyphs = {{0, 300}, {1, 250}};
    w::TextRun second;  // inherits font, colour and y; continues x
    second.glyphs = {{1, 250}};
    t.add(swf::tag::DefineText2,
          w::defineText(4, 2, {0, 1000, 0, 400}, w::Matrix::translate(20, 0), {first, second}));
    // The same run goes into the older tag, whose colours have no alpha, for comparison with text
    // 4.
    t.add(swf::tag::DefineText, w::defineText(5, 1, {0, 1000, 0, 400}, {}, {first}));
    w::EditText e;
    e.id = 6;
    e.bounds = {0, 2000, 0, 400};
    e.font = 2;
    e.height = 360;
    e.color = {1, 2, 3, 4};
    e.align = 2;
    e.variable = "score";
    e.text = "Hello, menu";
    e.multiline = true;
    e.maxLength = 40;
    t.add(swf::tag::DefineEditText, w::defineEditText(e));
    const swf::SwfMovie m = read(oneFrame(t));

    ASSERT_EQ(m.fonts.size(), 3u);
    EXPECT_EQ(m.fonts.at(1).glyphs.size(), 2u);
    EXPECT_EQ(m.fonts.at(1).glyphs[0].edges.size(), 4u);
    EXPECT_EQ(m.fonts.at(1).glyphs[0].edges[0].fill1, 1u);
    const swf::SwfFont& f2 = m.fonts.at(2);
    EXPECT_EQ(f2.name, "Menu Sans");
    // DefineFont2 measures glyphs in a square of 1024 units. DefineFont3 is 20 times finer, which
    // gives the 20480 expected below.
    EXPECT_DOUBLE_EQ(f2.emSquare, 1024);
    EXPECT_EQ(f2.codes, (std::vector<std::uint16_t>{'A', 'B'}));
    EXPECT_EQ(f2.advances, (std::vector<std::int16_t>{880, 660}));
    // The square's second edge runs down its right side and ends on the baseline, at (600, 0) for
    // the glyph of size 600.
    EXPECT_EQ(f2.glyphs[1].edges[1].x1, 600);
    EXPECT_EQ(f2.glyphs[1].edges[1].y1, 0);
    EXPECT_DOUBLE_EQ(m.fonts.at(3).emSquare, 20480);
    EXPECT_EQ(m.fonts.at(3).glyphs.size(), 2u);
    EXPECT_EQ(m.fonts.at(3).ascent, 16000);

    const swf::SwfStaticText& text = m.texts.at(4);
    EXPECT_EQ(text.matrix.tx, 20);
    ASSERT_EQ(text.records.size(), 2u);
    EXPECT_EQ(text.records[0].fontId, 2);
    EXPECT_EQ(text.records[0].height, 400);
    EXPECT_EQ(text.records[0].color.a, 200);
    EXPECT_EQ(text.records[0].x, 40);
    EXPECT_EQ(text.records[0].glyphs[1].index, 1u);
    EXPECT_EQ(text.records[0].glyphs[1].advance, 250);
    EXPECT_EQ(text.records[1].fontId, 2);
    EXPECT_EQ(text.records[1].y, 360);
    // The first run starts at 40 and its two glyphs advance by 300 and 250, so the second starts
    // at 590.
    EXPECT_EQ(text.records[1].x, 40 + 300 + 250);
    EXPECT_EQ(text.records[1].color.g, 20);
    EXPECT_EQ(m.texts.at(5).records[0].color.a, 255);  // DefineText: no alpha

    const swf::SwfEditText& edit = m.editTexts.at(6);
    EXPECT_EQ(edit.bounds.xMax, 2000);
    EXPECT_EQ(edit.fontId, 2);
    EXPECT_EQ(edit.fontHeight, 360);
    EXPECT_EQ(edit.color.a, 4);
    EXPECT_EQ(edit.align, 2);
    EXPECT_EQ(edit.variableName, "score");
    EXPECT_EQ(edit.initialText, "Hello, menu");
    EXPECT_TRUE(edit.multiline);
    // Not set on the field above; this comes from what the writer puts in by default.
    EXPECT_TRUE(edit.readOnly);
    EXPECT_EQ(edit.maxLength, 40);
}

// ---------------------------------------------------------------------------
// Buttons, timelines, linkage, skipped content

TEST(SwfButtons, ReadStatesOfBothVersions) {
    for (int version = 1; version <= 2; ++version) {
        SCOPED_TRACE(version);
        w::TagList t;
        t.add(swf::tag::DefineShape3, redSquareShape(1));
        t.add(swf::tag::DefineShape3, redSquareShape(2));
        w::ButtonRecord up;
        // Each record takes two of the four states, and together they cover all four, so a mix-up
        // of the flags would show.
        up.up = up.hit = true;
        up.character = 1;
        up.depth = 1;
        w::ButtonRecord over;
        over.over = over.down = true;
        over.character = 2;
        over.depth = 2;
        over.matrix = w::Matrix::translate(40, 60);
        over.colorTransform.multR = 128;
        t.add(version == 1 ? swf::tag::DefineButton : swf::tag::DefineButton2,
              w::defineButton(3, version, {up, over}));
        const swf::SwfMovie m = read(oneFrame(t));
        const swf::SwfButton& b = m.buttons.at(3);
        ASSERT_EQ(b.records.size(), 2u);
        EXPECT_TRUE(b.records[0].up);
        EXPECT_TRUE(b.records[0].hitTest);
        EXPECT_FALSE(b.records[0].over);
        EXPECT_EQ(b.records[1].characterId, 2);
        EXPECT_TRUE(b.records[1].over);
        EXPECT_TRUE(b.records[1].down);
        EXPECT_EQ(b.records[1].matrix.ty, 60);
        // The older button tag has no room for a colour transform, so the reader supplies the
        // neutral factor. Factors count 256 as 1.0, which makes 128 one half.
        EXPECT_EQ(b.records[1].colorTransform.multR, version == 2 ? 128 : 256);
        // All characters share one range of ids, so the kind has to be looked up from the id.
        EXPECT_EQ(m.kindOf(3), swf::SwfCharacterKind::Button);
    }
}

TEST(SwfTimeline, BuildsDisplayListsOfTheMainTimelineAndSprites) {
    w::TagList t;
    t.add(swf::tag::DefineShape3, redSquareShape(1));
    // A sprite of two frames: a shape at depth 1, then a second at depth 2
    // while the first goes.
    w::TagList inner;
    w::Place a;
    a.character = 1;
    a.depth = 1;
    a.name = "dot";
    inner.add(swf::tag::PlaceObject2, w::placeObject2or3(a));
    // A label belongs to the frame that the next ShowFrame closes, here the sprite's first.
    inner.add(swf::tag::FrameLabel, w::frameLabel("start"));
    inner.showFrame();
    // This form names only the depth; the older RemoveObject used on the main timeline below names
    // the character as well.
    inner.add(swf::tag::RemoveObject2, w::removeObject2(1));
    w::Place b;
    b.character = 1;
    b.depth = 2;
    inner.add(swf::tag::PlaceObject2, w::placeObject2or3(b));
    inner.showFrame();
    // The inner tags become the body of the sprite's tag and have a timeline of their own: their
    // depths 1 and 2 do not mix with the same depths outside.
    t.add(swf::tag::DefineSprite, w::defineSprite(2, 2, inner));

    w::ColorTransform half;
    half.multA = 128;
    half.addR = 10;
    t.add(swf::tag::PlaceObject, w::placeObject1(1, 1, w::Matrix::translate(100, 40), &half));
    w::Place mask;
    mask.character = 1;
    mask.depth = 2;
    // Makes this placement a mask for the depths above its own up to 4, which takes in both
    // placements that follow.
    mask.clipDepth = 4;
    mask.ratio = 7;
    t.add(swf::tag::PlaceObject2, w::placeObject2or3(mask));
    w::Place named;
    named.character = 2;
    named.depth = 3;
    named.name = "menu";
    // Every value differs from the identity, so the checks after the move can tell whether any of
    // the old matrix was left over.
    named.matrix = {2, 0.5, -0.5, 3, 200, 400};
    named.hasColorTransform = true;
    named.colorTransform = half;
    t.add(swf::tag::PlaceObject2, w::placeObject2or3(named));
    w::Place third;
    third.character = 1;
    third.depth = 4;
    third.className = "fp.Knob";
    third.blendMode = 3;
    third.blurFilters = 2;
    third.visible = 0;
    t.add(swf::tag::PlaceObject3, w::placeObject2or3(third));
    // Has no character, so with the move flag it changes what already stands at depth 3. The
    // matrix is replaced as a whole, while name, character and colour transform were not given and
    // must stay.
    w::Place moved;
    moved.depth = 3;
    moved.move = true;
    moved.matrix = w::Matrix::translate(5, 6);
    t.add(swf::tag::PlaceObject2, w::placeObject2or3(moved));
    t.add(swf::tag::FrameLabel, w::frameLabel("intro"));
    t.showFrame();
    t.add(swf::tag::RemoveObject, w::removeObject(1, 1));
    t.showFrame();
    const swf::SwfMovie m = read(w::movie(10, 100, 100, 24, 2, t, w::Compression::None));

    ASSERT_EQ(m.timeline.frameCount(), 2u);
    EXPECT_EQ(m.timeline.frames[0].labels, (std::vector<std::string>{"intro"}));
    // The display list of a frame is what stands on the stage when that frame is shown, with depth
    // as the key. The move added no entry, so five placing tags leave four.
    const swf::SwfDisplayList first = m.timeline.displayList(0);
    ASSERT_EQ(first.size(), 4u);
    const swf::SwfPlacement& p1 = first.at(1);
    EXPECT_EQ(p1.characterId, 1);
    EXPECT_EQ(p1.matrix.tx, 100);
    EXPECT_EQ(p1.colorTransform.multA, 256);  // PlaceObject's transform has no alpha
    EXPECT_EQ(p1.colorTransform.addR, 10);
    EXPECT_EQ(first.at(2).clipDepth, 4);
    EXPECT_EQ(first.at(2).ratio, 7);
    const swf::SwfPlacement& p3 = first.at(3);
    EXPECT_EQ(p3.name, "menu");
    EXPECT_EQ(p3.characterId, 2);
    EXPECT_EQ(p3.matrix.tx, 5);  // moved
    // The scale of 2 is gone: the new matrix is not combined with the old one.
    EXPECT_EQ(p3.matrix.a, 1);
    EXPECT_EQ(p3.colorTransform.multA, 128);  // kept by the move
    const swf::SwfPlacement& p4 = first.at(4);
    EXPECT_EQ(p4.className, "fp.Knob");
    EXPECT_EQ(p4.blendMode, 3);
    EXPECT_EQ(p4.filterCount, 2);
    EXPECT_FALSE(p4.visible);
    EXPECT_EQ(m.timeline.displayList(1).count(1), 0u);  // removed in frame 2
    // The second frame builds on the first, so three of the four placements remain without being
    // placed again.
    EXPECT_EQ(m.timeline.displayList(1).size(), 3u);

    const swf::SwfSprite& sprite = m.sprites.at(2);
    // The count stated in the sprite's tag is kept apart from the number of frames actually found,
    // which the next line checks.
    EXPECT_EQ(sprite.timeline.declaredFrameCount, 2);
    ASSERT_EQ(sprite.timeline.frameCount(), 2u);
    EXPECT_EQ(sprite.timeline.frames[0].labels[0], "start");
    EXPECT_EQ(sprite.timeline.displayList(0).at(1).name, "dot");
    EXPECT_EQ(sprite.timeline.displayList(1).count(1), 0u);
    EXPECT_EQ(sprite.timeline.displayList(1).count(2), 1u);
    EXPECT_EQ(m.skipped.count("filter"), 0u);      // filters are drawn
    EXPECT_EQ(m.skipped.count("blend mode"), 0u);  // blend modes are drawn
}

TEST(SwfTimeline, ReadsLinkageAndCountsWhatIsNotDrawn) {
    w::TagList t;
    t.add(swf::tag::DefineShape3, redSquareShape(1));
    t.add(swf::tag::ExportAssets, w::linkage({{1, "Square"}}));
    // Id 0 stands for the movie itself and names the class of its main timeline, so it needs no
    // definition.
    t.add(swf::tag::SymbolClass, w::linkage({{1, "ui.Square"}, {0, "ui.Main"}}));
    // The zeros in this and the following bodies are no real content: these tags are counted and
    // not decoded.
    t.add(swf::tag::DoAbc, Bytes(10, 0));
    t.add(swf::tag::DoAction, Bytes{0});
    t.add(swf::tag::DefineSound, Bytes(8, 0));
    t.add(swf::tag::DefineBinaryData, Bytes(6, 0));
    t.add(200, Bytes{1, 2, 3});
    // A tag the reader knows and which draws nothing, so it must not appear among the skipped
    // ones.
    t.add(swf::tag::FileAttributes, Bytes{0, 0, 0, 0});
    const swf::SwfMovie m = read(oneFrame(t));
    ASSERT_EQ(m.exports.size(), 1u);
    EXPECT_EQ(m.exports[0].second, "Square");
    ASSERT_EQ(m.symbolClasses.size(), 2u);
    EXPECT_EQ(m.symbolClasses[0], (std::pair<std::uint16_t, std::string>{1, "ui.Square"}));
    EXPECT_EQ(m.symbolClasses[1].second, "ui.Main");
    // Both script tags count as "code". The maps are compared whole, so an extra category fails
    // the test as much as a missing one.
    const std::map<std::string, int> skipped = {
        {"code", 2}, {"sound", 1}, {"binary data", 1}, {"unknown tag", 1}};
    EXPECT_EQ(m.skipped, skipped);
}

TEST(SwfTimeline, ADefinitionTwiceIsAnError) {
    w::TagList t;
    t.add(swf::tag::DefineShape3, redSquareShape(1));
    t.add(swf::tag::DefineShape3, redSquareShape(1));
    // The first definition takes 30 bytes from byte 21, so the error names the second one at 51.
    // The expected text has 57 characters and 60 are compared, so nothing may follow it in the
    // message.
    EXPECT_EQ(errorOf(oneFrame(t)).substr(0, 60),
              "tag DefineShape3 at byte 51: character 1 is defined twice");
}

}  // namespace

namespace {

// Glyph advances a movie declares at the edge of 32 bits: 255 of them in a
// record once overflowed the sum (undefined behaviour, found by the movie
// fuzz target). The next record starts where the last ended, kept in range.
TEST(SwfText, GlyphAdvancesCannotOverflowTheRecordStart) {
    // secondX and thirdX are where the second and third records must start, each continuing after
    // 255 advances.
    struct Case {
        std::int32_t advance;
        std::int32_t secondX;
        std::int32_t thirdX;
    } cases[] = {
        {2147483647, 2147483647, 2147483647},
        {-2147483647, -2147483647 - 1, -2147483647 - 1},
        {1000, 40 + 255 * 1000, 40 + 510 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advance);
        w::TextRun run;
        run.font = 1;
        run.height = 400;
        run.hasX = true;
        run.x = 40;
        // 255 is the most an 8-bit glyph count can hold, so this is the largest sum one record can
        // reach. At the full advance it is far outside 32 bits, and the start has to stay at the
        // end of the range.
        run.glyphs.assign(255, {0, c.advance});
        w::TextRun more;  // no X: continues
        more.glyphs.assign(255, {0, c.advance});
        w::TagList t;
        // The continuing run is used twice: the third record shows that a start already at the
        // limit stays there when more is added. The small advance gives 40 + 255000 = 255040 and
        // then 510040, so ordinary sums must come out unchanged.
        t.add(swf::tag::DefineText, w::defineText(4, 1, {0, 1000, 0, 400}, {}, {run, more, more}));
        const swf::SwfMovie m = read(oneFrame(t));
        const auto& records = m.texts.at(4).records;
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[1].x, c.secondX);
        EXPECT_EQ(records[2].x, c.thirdX);
    }
}

}  // namespace
