// The scene data's writer and reader, on arbitrary files and on random
// records.
//
// An input whose first byte is even is a file: read as a bundle and as a
// registry, written back from its entries (every line keeps its bytes or is
// written anew), and read again: equal records. Each record written alone
// must be accepted unless its line held a control character (other than a
// TAB) or it is a registry row the writer refuses by rule; the loader's fast
// views must agree with the owned records.
//
// An input whose first byte is odd is a recipe for random records of every
// kind (and registry rows): written, read back, compared. Records made only
// of plain text and in-range values must be written; any record the writer
// accepts must read back equal.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "scene_data.h"
#include "text_lines.h"

namespace {

bool holdsControl(std::string_view line) {
    for (const char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F) return true;
    }
    return false;
}

template <class Record>
std::vector<Record> recordsOf(const shim::DataDocument<Record>& document) {
    std::vector<Record> records;
    for (const auto& entry : document.entries) records.push_back(entry.record);
    return records;
}

void checkBundleFile(std::string_view text) {
    const shim::BundleDocument document = shim::readBundleText(text, "f.scene");
    const shim::WrittenText kept = shim::writeBundleText(document.entries);
    FUZZ_CHECK(kept.ok());
    FUZZ_CHECK(recordsOf(shim::readBundleText(kept.text, "f.scene")) == recordsOf(document));

    std::vector<shim::BundleLine> accepted;
    for (const auto& entry : document.entries) {
        const shim::WrittenLine line = shim::writeBundleLine(entry.record);
        FUZZ_CHECK(line.ok() || holdsControl(entry.source));
        if (line.ok()) accepted.push_back(entry.record);
        if (const auto* n = std::get_if<shim::NodeLine>(&entry.record)) {
            FUZZ_CHECK(shim::readNodeLine(entry.source) == *n);
        } else if (const auto* v = std::get_if<shim::NavigationLine>(&entry.record)) {
            FUZZ_CHECK(shim::readNavigationLine(entry.source) == *v);
        }
    }
    const shim::WrittenText fresh = shim::writeBundleText(accepted);
    FUZZ_CHECK(fresh.ok());
    FUZZ_CHECK(recordsOf(shim::readBundleText(fresh.text, "f.scene")) == accepted);
}

void checkRegistryFile(std::string_view text) {
    const shim::RegistryDocument document = shim::readRegistryText(text, "scenes.tsv");
    const shim::WrittenText kept = shim::writeRegistryText(document.entries);
    FUZZ_CHECK(kept.ok());
    FUZZ_CHECK(recordsOf(shim::readRegistryText(kept.text, "r")) == recordsOf(document));
    FUZZ_CHECK(shim::parseSceneRegistry(text).size() ==
               static_cast<std::size_t>(std::count_if(
                   document.entries.begin(), document.entries.end(), [](const auto& e) {
                       return std::holds_alternative<shim::SceneRecord>(e.record);
                   })));

    std::vector<shim::DataEntry<shim::RegistryLine>> accepted;
    for (const auto& entry : document.entries) {
        const shim::WrittenLine line = shim::writeRegistryLine(entry.record);
        const auto* row = std::get_if<shim::SceneRecord>(&entry.record);
        const bool refusedByRule =
            row != nullptr && (row->name.empty() || shim::startsWithByteOrderMark(row->name));
        FUZZ_CHECK(line.ok() || refusedByRule || holdsControl(entry.source));
        if (line.ok()) accepted.push_back({0, entry.record, ""});
    }
    const shim::WrittenText fresh = shim::writeRegistryText(accepted);
    FUZZ_CHECK(fresh.ok());
    const auto back = recordsOf(shim::readRegistryText(fresh.text, "r"));
    FUZZ_CHECK(back.size() == accepted.size());
    for (std::size_t i = 0; i < back.size(); ++i) FUZZ_CHECK(back[i] == accepted[i].record);
}

// Values drawn from the input, then zeros once it is used up.
class Recipe {
public:
    Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    bool flag() { return (byte() & 1) != 0; }
    template <class T>
    T raw() {
        unsigned char bytes[sizeof(T)];
        for (unsigned char& b : bytes) b = byte();
        T value;
        std::memcpy(&value, bytes, sizeof value);
        return value;
    }
    // A finite number of either sign, or any bit pattern when `plain` is off.
    double number(bool plain) {
        const double value = raw<double>();
        if (!plain) return value;
        return std::isfinite(value) ? value : static_cast<double>(raw<std::int32_t>()) / 8.0;
    }
    // Short text: of plain characters (no control character), or any bytes.
    std::string text(bool plain) {
        static const char kPlain[] = "abcXYZ019 .-_=#,\\\xC3\xA9";
        std::string out;
        const int length = byte() % 12;
        for (int i = 0; i < length; ++i) {
            const std::uint8_t b = byte();
            out += plain ? kPlain[b % (sizeof kPlain - 1)] : static_cast<char>(b);
        }
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

shim::TextStyle randomStyle(Recipe& r, bool plain) {
    shim::TextStyle s;
    const auto positive = [&] { return plain ? std::fabs(r.number(true)) + 0.5 : r.number(false); };
    if (r.flag()) s.size = positive();
    if (r.flag()) s.color = r.raw<std::uint32_t>();
    if (r.flag()) s.focusColor = r.raw<std::uint32_t>();
    if (r.flag()) s.highlight = shim::StyleHighlight{r.flag(), r.raw<std::uint32_t>()};
    if (r.flag()) s.align = static_cast<shim::TextAlign>(r.byte() % 3);
    if (r.flag()) s.verticalAlign = static_cast<shim::TextVerticalAlign>(r.byte() % 3);
    if (r.flag()) s.box = shim::TextBox{r.number(plain), r.number(plain), positive(), positive()};
    if (r.flag()) s.wrap = r.flag();
    return s;
}

shim::BundleLine randomBundleLine(Recipe& r, bool plain) {
    switch (r.byte() % 7) {
        case 0: {
            shim::NodeLine n;
            n.depth = r.raw<std::int32_t>();
            n.reserved1 = r.text(plain);
            n.reserved2 = r.text(plain);
            n.name = r.text(plain);
            n.image = r.text(plain);
            n.totalFrames = r.raw<std::int32_t>();
            n.x = r.number(false);  // any number a node field reads, NaN and infinity too
            n.y = r.number(false);
            n.scaleX = r.number(false);
            n.scaleY = r.number(false);
            if (r.flag()) n.extra = r.text(plain) + '\t' + r.text(plain);
            return n;
        }
        case 1:
            return shim::NavigationLine{r.text(plain), r.text(plain), r.text(plain),
                                        r.text(plain), r.text(plain), r.text(plain)};
        case 2: return shim::TextLine{r.text(plain), r.text(false)};  // a label holds any bytes
        case 3: {
            shim::TextStyleLine s{r.text(plain), randomStyle(r, plain), {}};
            if (!plain && r.flag()) s.unread.push_back(r.text(false));
            return s;
        }
        case 4: return shim::MethodAliasLine{r.text(plain), r.text(plain), r.text(plain)};
        case 5:
            return shim::PlayLine{r.text(plain), r.number(false),
                                  r.flag() ? shim::PlayMode::Loop : shim::PlayMode::Once,
                                  r.text(plain)};
        default:
            // A plain raw line is a comment; any other may look like a known kind.
            return shim::RawLine{plain ? "#" + r.text(true) : r.text(false)};
    }
}

void checkRandomRecords(Recipe& r) {
    std::vector<shim::BundleLine> lines;
    std::vector<shim::DataEntry<shim::RegistryLine>> rows;
    bool allPlain = true;
    const int count = 1 + r.byte() % 16;
    for (int i = 0; i < count; ++i) {
        const bool plain = r.flag();
        allPlain = allPlain && plain;
        lines.push_back(randomBundleLine(r, plain));
        shim::SceneRecord row{r.text(plain),         r.raw<std::uint32_t>(), r.raw<std::uint32_t>(),
                              r.raw<std::int32_t>(), r.raw<std::int32_t>(),  r.raw<float>(),
                              r.text(plain)};
        if (plain) row.name = "S" + row.name;  // a plain row has a name that is no comment
        rows.push_back({0, row, ""});
    }
    const shim::WrittenText bundle = shim::writeBundleText(lines);
    FUZZ_CHECK(bundle.ok() || !allPlain);
    if (bundle.ok()) {
        FUZZ_CHECK(recordsOf(shim::readBundleText(bundle.text, "r.scene")) == lines);
    }
    const shim::WrittenText registry = shim::writeRegistryText(rows);
    FUZZ_CHECK(registry.ok() || !allPlain);
    if (registry.ok()) {
        const auto back = recordsOf(shim::readRegistryText(registry.text, "r"));
        FUZZ_CHECK(back.size() == rows.size());
        for (std::size_t i = 0; i < back.size(); ++i) FUZZ_CHECK(back[i] == rows[i].record);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    if ((data[0] & 1) == 0) {
        const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
        checkBundleFile(text);
        checkRegistryFile(text);
    } else {
        Recipe recipe(data + 1, size - 1);
        checkRandomRecords(recipe);
    }
    return 0;
}
