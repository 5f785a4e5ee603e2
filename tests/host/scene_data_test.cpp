// The scene data's one reader and one writer: every kind of line written
// and read back as the same record, the bytes of unchanged lines kept, what
// the writer refuses, and the problems the reader reports at their lines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "scene_data.h"
#include "test_files.h"
#include "text_lines.h"

namespace {

using shim::BundleLine;

std::string lineText(const BundleLine& record) {
    const shim::WrittenLine written = shim::writeBundleLine(record);
    return written.ok() ? written.text : "refused: " + written.refusal;
}

shim::NodeLine node(std::string name, std::string image = "-") {
    shim::NodeLine n;
    n.depth = 1;
    n.reserved1 = "20";
    n.reserved2 = "-";
    n.name = std::move(name);
    n.image = std::move(image);
    n.totalFrames = 2;
    n.x = 480.5;
    n.y = -250;
    n.scaleX = 1;
    n.scaleY = 0.75;
    return n;
}

shim::TextStyleLine fullStyle() {
    shim::TextStyleLine s;
    s.path = "Footer.HintLabel";
    s.style.size = 22.5;
    s.style.color = 0xFF8000FFu;
    s.style.focusColor = 0x10203040u;
    s.style.highlight = shim::StyleHighlight{false, 0x0000FF80u};
    s.style.align = shim::TextAlign::Right;
    s.style.verticalAlign = shim::TextVerticalAlign::Middle;
    s.style.box = shim::TextBox{-4, 0.5, 320, 48};
    s.style.wrap = true;
    return s;
}

// Records of every kind, the awkward values of each included.
std::vector<BundleLine> everyKind() {
    std::vector<BundleLine> records;
    records.push_back(node("PlayButton", "uiassets/scenes/MainMenu/PlayButton"));
    records.push_back(node("-"));                           // no name
    records.push_back(node(""));                            // an empty name, which is not "-"
    records.push_back(node("Kn\xC3\xB6pfe \xE2\x86\x92"));  // UTF-8 and a space
    shim::NodeLine odd = node("Odd");
    odd.depth = -3;  // outside the format, still kept as written
    odd.x = std::numeric_limits<double>::infinity();
    odd.y = std::nan("");
    odd.scaleX = 1e-300;
    odd.scaleY = 123456789.125;
    odd.extra = "kept\tafter the last field";
    records.push_back(odd);
    records.push_back(
        shim::NavigationLine{"PlayButton", "QuitButton", "OptionsButton", "-", "", ""});
    records.push_back(shim::NavigationLine{"A", "-", "-", "-", "-", "x\ty"});
    records.push_back(shim::TextLine{"TitleLabel", "Main Menu"});
    records.push_back(shim::TextLine{"Footer.VersionLabel", "two\nlines\tand a TAB \\n \\ end\\"});
    records.push_back(shim::TextLine{"A", std::string("after \x1A the byte\r", 17)});
    records.push_back(shim::TextLine{"A", ""});
    records.push_back(fullStyle());
    shim::TextStyleLine partial;
    partial.path = "A";
    partial.style.highlight = shim::StyleHighlight{true, 0};
    partial.style.wrap = false;
    partial.style.align = shim::TextAlign::Left;
    partial.unread = {"font=Galvorine", "size=huge"};
    records.push_back(partial);
    records.push_back(shim::TextStyleLine{"Bare", {}, {}});
    records.push_back(shim::MethodAliasLine{"setLabelText", "SetLabel", ""});
    records.push_back(shim::MethodAliasLine{"setProgress", "=currentFrame", "note"});
    records.push_back(shim::PlayLine{"IntroLogo.Emblem", 24, shim::PlayMode::Loop, ""});
    records.push_back(shim::PlayLine{"A.B", 12.5, shim::PlayMode::Once, "x"});
    records.push_back(shim::RawLine{"# yoxi_import checksum 2B05732B (IntroLogo.swf)"});
    records.push_back(shim::RawLine{""});
    records.push_back(shim::RawLine{"NN\t0\tnot a node"});
    records.push_back(shim::RawLine{"\tstarts with a TAB"});
    records.push_back(shim::RawLine{"T\tno text field"});
    records.push_back(shim::RawLine{"# ends in a carriage return\r"});
    records.push_back(shim::RawLine{"X\tan unknown kind, one letter"});
    return records;
}

std::vector<BundleLine> recordsOf(const shim::BundleDocument& document) {
    std::vector<BundleLine> records;
    for (const auto& entry : document.entries) records.push_back(entry.record);
    return records;
}

TEST(SceneData, EveryKindWrittenReadsBackAsTheSameRecords) {
    const std::vector<BundleLine> records = everyKind();
    const shim::WrittenText written = shim::writeBundleText(records, "x.scene");
    ASSERT_TRUE(written.ok()) << written.refusals.front().text();
    const shim::BundleDocument back = shim::readBundleText(written.text, "x.scene");
    ASSERT_EQ(back.entries.size(), records.size()) << written.text;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_TRUE(back.entries[i].record == records[i])
            << "record " << i << " written as: " << lineText(records[i]);
        EXPECT_EQ(back.entries[i].line, static_cast<int>(i) + 1);
    }
    // Each line written alone reads back as its record too.
    for (const BundleLine& record : records) {
        const shim::WrittenLine line = shim::writeBundleLine(record);
        ASSERT_TRUE(line.ok()) << line.refusal;
        EXPECT_TRUE(shim::readBundleLine(line.text) == record) << line.text;
    }
}

// Lines as authors write them, with the forms the writer would not choose
// itself: read, written back from the entries, read again.
TEST(SceneData, AnAuthorsFileReadAndWrittenBackKeepsEveryByte) {
    const std::string text =
        "\xEF\xBB\xBF# a comment\r\n"
        "N\t0\t2\t-\tBackground\tuiassets/bg.png\t1\t0\t0\t4\t4\n"
        "N\t1\t\t\tPart\t-\t01\t1.50\t+2\t1e0\t0x10\textra\tfields\n"
        "N\t0\n"
        "\n"
        "V\tBackground\t-\t-\n"
        "T\tBackground\tline\\none\ttab\\q\n"
        "S\tBackground\tsize=40\tcolor=#ff0000\tbogus=1\t\tcolor=#00FF00FF\n"
        "M\tsetEnabled\t=enabled\n"
        "P\tBackground\t30\tlooping\n"
        "Node\tnot a kind\n"
        "# last line without a line feed";
    const shim::BundleDocument first = shim::readBundleText(text, "a.scene");
    ASSERT_EQ(first.entries.size(), 12u);
    const shim::WrittenText written = shim::writeBundleText(first.entries);
    ASSERT_TRUE(written.ok());
    // Every line is unchanged, so every line keeps its bytes (the last one
    // gets its line feed, the first one drops its CR with the reader).
    std::string expected = text.substr(3);
    expected.erase(expected.find('\r'), 1);
    EXPECT_EQ(written.text, expected + "\n");
    EXPECT_TRUE(recordsOf(shim::readBundleText(written.text, "a.scene")) == recordsOf(first));

    // A changed record is written anew; its neighbours keep their bytes.
    shim::BundleDocument edited = first;
    std::get<shim::NodeLine>(edited.entries[2].record).x = 7;
    const shim::WrittenText rewritten = shim::writeBundleText(edited.entries);
    ASSERT_TRUE(rewritten.ok());
    shim::BundleDocument again = shim::readBundleText(rewritten.text, "a.scene");
    EXPECT_TRUE(recordsOf(again) == recordsOf(edited));
    EXPECT_EQ(again.entries[2].source, "N\t1\t\t\tPart\t-\t1\t7\t2\t1\t16\textra\tfields");
    EXPECT_EQ(again.entries[1].source, first.entries[1].source);
}

// The fast forms the loader uses read a line as the owned records do.
TEST(SceneData, TheLoadersViewsAgreeWithTheOwnedRecords) {
    const std::string lines[] = {
        "N\t2\tr1\tr2\tName\tuiassets/x.png\t3\t-1.25\t99999999999\t1e400\tjunk\tmore",
        "N",
        "N\t",
        "N\t\t\t\t-\t-",
        "V\tA\tu\td\tl\tr\tx",
        "V",
        "V\tA"};
    for (const std::string& line : lines) {
        const BundleLine owned = shim::readBundleLine(line);
        if (const auto* n = std::get_if<shim::NodeLine>(&owned)) {
            EXPECT_TRUE(shim::readNodeLine(line) == *n) << line;
        } else {
            ASSERT_TRUE(std::holds_alternative<shim::NavigationLine>(owned)) << line;
            EXPECT_TRUE(shim::readNavigationLine(line) == std::get<shim::NavigationLine>(owned))
                << line;
        }
    }
    const auto n = shim::readNodeLine(lines[0]);
    EXPECT_EQ(n.depth, 2);
    EXPECT_EQ(n.y, 99999999999.0);
    EXPECT_EQ(n.scaleX, std::numeric_limits<double>::infinity());
    EXPECT_EQ(n.scaleY, 0.0);
    EXPECT_EQ(n.extra, "more");
}

TEST(SceneData, TheWriterRefusesWhatAFieldCannotHold) {
    shim::NodeLine tabName = node("Play\tButton");
    shim::NodeLine feedImage = node("A", "a.png\nN\t0\t-\t-\tEvil");
    shim::NodeLine nulName = node(std::string("A\0B", 3));
    shim::TextStyleLine readableUnread{"A", {}, {"size=12"}};
    shim::TextStyleLine badSize{"A", {}, {}};
    badSize.style.size = -1;
    shim::TextStyleLine infiniteBox{"A", {}, {}};
    infiniteBox.style.box = shim::TextBox{0, 0, std::numeric_limits<double>::infinity(), 1};
    const struct {
        BundleLine record;
        const char* refusal;
    } cases[] = {
        {tabName, "TAB"},
        {feedImage, "line end"},
        {nulName, "control character"},
        {shim::NavigationLine{"A", "B\rC", "", "", "", ""}, "line end"},
        {shim::NavigationLine{"A", "", "", "", "", "x\ny"}, "control character"},
        {shim::TextLine{"A\tB", "t"}, "TAB"},
        {shim::MethodAliasLine{"set\x01", "SetLabel", ""}, "control character"},
        {shim::PlayLine{"A\nB", 1, shim::PlayMode::Once, ""}, "line end"},
        {readableUnread, "cannot use"},
        {badSize, "read back"},
        {infiniteBox, "read back"},
        {shim::RawLine{"N\t0\t-\t-\tSneaky"}, "known kind"},
        {shim::RawLine{"M"}, "known kind"},
        {shim::RawLine{"# one\nN\t0"}, "line feed"},
    };
    for (const auto& c : cases) {
        const shim::WrittenLine written = shim::writeBundleLine(c.record);
        EXPECT_FALSE(written.ok()) << written.text;
        EXPECT_NE(written.refusal.find(c.refusal), std::string::npos) << written.refusal;
    }
    // A document with a refused record is not written at all, and says where.
    const shim::WrittenText text =
        shim::writeBundleText(std::vector<BundleLine>{node("A"), tabName}, "m.scene");
    EXPECT_TRUE(text.text.empty());
    ASSERT_EQ(text.refusals.size(), 1u);
    EXPECT_EQ(text.refusals[0].text().substr(0, 18), "m.scene:2: error: ");
}

// A text from outside (a movie's file name holding a line feed and a whole
// node line) in a tool's comment stays one comment line.
TEST(SceneData, ACommentHoldsAnyTextWithoutStartingALine) {
    const std::string name = "Menu.swf\nN\t0\t-\t-\tInjected\t-\t1\t0\t0\t1\t1\r\n\x1A";
    const std::string comment = shim::commentLineText(name);
    const shim::WrittenText text = shim::writeBundleText(
        std::vector<BundleLine>{shim::RawLine{comment}, node("Real")}, "c.scene");
    ASSERT_TRUE(text.ok());
    const shim::BundleDocument back = shim::readBundleText(text.text, "c.scene");
    ASSERT_EQ(back.entries.size(), 2u) << text.text;
    EXPECT_TRUE(std::holds_alternative<shim::RawLine>(back.entries[0].record));
    EXPECT_EQ(comment,
              "# Menu.swf\\x0AN\\x090\\x09-\\x09-\\x09Injected\\x09-\\x091\\x090\\x090"
              "\\x091\\x091\\x0D\\x0A\\x1A");
    // The same comment is a registry comment, not a row.
    EXPECT_TRUE(shim::parseSceneRegistry(comment + "\n").empty());
}

TEST(SceneData, TheReaderReportsEachProblemAtItsLine) {
    const struct {
        const char* line;
        std::vector<const char*> messages;  // in order; empty: no problem
    } cases[] = {
        {"N\t0\t-\t-\tA\t-\t1\t0\t0\t1\t1", {}},
        {"N\t0\t-\t-\tA\t-\t1\t1,5\t0\t1\t1", {"x '1,5' is not a number (read as 1)"}},
        {"N\tone\t-\t-\tA\t-\t\t0\t0\t1\t1",
         {"the depth 'one' is not a number (read as 0)", "the frame count '' is not a number"}},
        {"N\t0\t-\t-\tA", {"the node line has 5 of its 11 fields"}},
        {"V\tA\tB", {"the navigation line has 3 of its 6 fields"}},
        {"T\tA", {"no TAB between its path and its text"}},
        {"S\tA\tsize=40\tsize=big\tcolour=#FFFFFF\twrap=yes\tbox=1,2,3\thighlight=#12",
         {"the value 'big' of size is not a number above 0", "unknown style key 'colour'",
          "the value 'yes' of wrap is not on or off", "the value '1,2,3' of box",
          "the value '#12' of highlight"}},
        {"M\tsetLabelText", {"names neither a built-in method nor =property"}},
        {"P\tA\tfast\tlooping",
         {"the frame rate 'fast' is not a number above 0", "the play mode 'looping' is neither"}},
        {"NN\tA", {"the line kind 'NN' is not known"}},
        {"\tA", {"starts with a TAB"}},
        {"# a comment", {}},
        {"", {}},
    };
    std::string text = "# first\n";
    for (const auto& c : cases) text += std::string(c.line) + "\n";
    const shim::BundleDocument document = shim::readBundleText(text, "uiassets/scenes/A.scene");
    std::size_t next = 0;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        for (const char* message : cases[i].messages) {
            ASSERT_LT(next, document.problems.size()) << cases[i].line;
            const shim::DataProblem& p = document.problems[next++];
            EXPECT_EQ(p.line, static_cast<int>(i) + 2) << cases[i].line;
            EXPECT_NE(p.message.find(message), std::string::npos)
                << cases[i].line << " -> " << p.message;
        }
    }
    EXPECT_EQ(next, document.problems.size()) << document.problems.back().text();
    EXPECT_EQ(document.problems[0].text(),
              "uiassets/scenes/A.scene:3: warning: x '1,5' is not a number (read as 1)");
    // The settings that were read count; the others are kept as written.
    const auto& style = std::get<shim::TextStyleLine>(document.entries[7].record);
    EXPECT_EQ(style.style.size, 40.0);
    EXPECT_EQ(style.unread, (std::vector<std::string>{"size=big", "colour=#FFFFFF", "wrap=yes",
                                                      "box=1,2,3", "highlight=#12"}));
}

TEST(SceneData, StyleSettingsReadAsWritten) {
    const shim::BundleLine read = shim::readBundleLine(
        "S\tFooter.HintLabel\tsize=22.5\tcolor=#FF8000\tfocus-color=#10203040"
        "\thighlight=#0000FF80\talign=right\tvalign=middle\tbox=-4,0.5,320,48\twrap=on");
    EXPECT_TRUE(read == BundleLine(fullStyle()));
    EXPECT_EQ(lineText(fullStyle()),
              "S\tFooter.HintLabel\tsize=22.5\tcolor=#FF8000\tfocus-color=#10203040"
              "\thighlight=#0000FF80\talign=right\tvalign=middle\tbox=-4,0.5,320,48\twrap=on");
}

TEST(SceneData, RegistryRowsAndCommentsWrittenAndReadBack) {
    const std::string text =
        "# name\tsize\tcrc32\twidth\theight\tfps\tdoc\r\n"
        "MainMenu\t4663\t0x76a81da4\t1280\t720\t29.97\ttitle screen\n"
        "\n"
        " #not a comment\n"
        "Bad\tbig\t76A81DA4\t1280\n";
    const shim::RegistryDocument document = shim::readRegistryText(text, "uiassets/scenes.tsv");
    ASSERT_EQ(document.entries.size(), 5u);
    const auto& row = std::get<shim::SceneRecord>(document.entries[1].record);
    EXPECT_EQ(row.crc, 0x76A81DA4u);
    EXPECT_EQ(row.frameRate, 29.97f);
    EXPECT_EQ(std::get<shim::SceneRecord>(document.entries[3].record).name, " #not a comment");
    ASSERT_EQ(document.problems.size(), 3u);
    EXPECT_EQ(document.problems[0].line, 4);  // the row " #not a comment" has no numbers
    EXPECT_EQ(document.problems[2].text(),
              "uiassets/scenes.tsv:5: warning: the movie size 'big' is not a number (read as 0)");

    // Rows written anew read back as the same rows.
    std::vector<shim::DataEntry<shim::RegistryLine>> fresh;
    for (const auto& entry : document.entries) fresh.push_back({0, entry.record, ""});
    const shim::WrittenText written = shim::writeRegistryText(fresh);
    ASSERT_TRUE(written.ok());
    const shim::RegistryDocument back = shim::readRegistryText(written.text, "r");
    ASSERT_EQ(back.entries.size(), fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        EXPECT_TRUE(back.entries[i].record == fresh[i].record) << written.text;
    }

    const struct {
        shim::RegistryLine record;
        const char* refusal;
    } refused[] = {
        {shim::SceneRecord{"Main\tMenu", 1, 1, 1, 1, 1, ""}, "scene name"},
        {shim::SceneRecord{"#Menu", 1, 1, 1, 1, 1, ""}, "comment"},
        {shim::SceneRecord{"", 1, 1, 1, 1, 1, ""}, "empty"},
        {shim::SceneRecord{"Menu", 1, 1, 1, 1, 1, "doc\nOther\t1"}, "doc"},
        {shim::SceneRecord{"Menu", 1, 1, 1, 1, 1, "doc\x1A"}, "doc"},
        {shim::RawLine{"Menu\t1"}, "start with '#'"},
    };
    for (const auto& c : refused) {
        const shim::WrittenLine line = shim::writeRegistryLine(c.record);
        EXPECT_FALSE(line.ok()) << line.text;
        EXPECT_NE(line.refusal.find(c.refusal), std::string::npos) << line.refusal;
    }
}

// The data files are read byte for byte: a 0x1A byte (the end of a file to
// the Windows C runtime's text mode) loses nothing after it, and CR LF line
// ends read as LF ones.
TEST(SceneData, FilesAreReadByteForByte) {
    const std::string text =
        "T\tA\tbefore\x1A"
        "after\r\nN\t0\t-\t-\tB\t-\t1\t0\t0\t1\t1\r\n# \x1A\r\nV\tB\t-\t-\t-\t-";
    testfiles::write("scene_data_bytes.scene", text);
    std::string bytes;
    ASSERT_TRUE(shim::readDataFile("scene_data_bytes.scene", bytes));
    EXPECT_EQ(bytes, text);
    std::FILE* f = std::fopen("scene_data_bytes.scene", "rb");
    ASSERT_NE(f, nullptr);
    shim::FileLineReader reader(f);
    std::vector<std::string> lines;
    std::string_view line;
    while (reader.next(line)) lines.emplace_back(line);
    std::fclose(f);
    const std::vector<std::string> expected = {
        "T\tA\tbefore\x1A"
        "after",
        "N\t0\t-\t-\tB\t-\t1\t0\t0\t1\t1", "# \x1A", "V\tB\t-\t-\t-\t-"};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(shim::readDataFile("no_such_file.scene", bytes));
}

}  // namespace
