// The RML text of a scene, byte for byte: the document frame, each node's box
// with its position, identifier, visibility, opacity, image and label, and
// the cut below seven levels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <string>

#include "object_node.h"
#include "render_fixture.h"
#include "rml_document.h"

namespace {

using shim::NodeRef;
using shim::NodeValue;

// Everything the writer puts before the body, compared byte for byte: a changed rule, space or
// colour in the document's style sheet fails each test that compares a whole document. The
// literals join into one string, so the highlight colour reads "#6ea5ffa6;" without a gap.
const std::string kHead =
    "<rml><head><style>body{font-family:Galvorine;font-size:18px;color:white;}.node{}"
    ".label{color:white;white-space:nowrap;}.focused>.label,.focused>.labelbox>.label{"
    "color:#ffff52;background-color:#"
    "6ea5ffa6;"
    "padding:6px 14px;margin:0px -14px;}</style></head>";

// Appends at the end of the parent's children, so the order of calls under one parent is the order
// in which its divs are expected.
NodeRef child(const NodeRef& parent, double x = 0, double y = 0) {
    NodeRef n = shim::makeObjectNode();
    n->x = x;
    n->y = y;
    parent->appendChild(n);
    return n;
}

// The RML of one node (and its subtree) written at depth 0.
std::string nodeRml(const NodeRef& node) {
    std::string text;
    // Depth 0 is the depth of a direct child of the root, so the text equals what the same node
    // gives inside the body, without the frame around it.
    shim::writeNodeRml(text, *node, 0);
    return text;
}

// The style attribute of the first div.
std::string firstStyle(const std::string& rml) {
    // The text must hold a style attribute; there is no check for one that is missing.
    const std::string open = "style=\"";
    const std::size_t start = rml.find(open) + open.size();
    // The value ends at the first quote followed by ">", which works because style is the last
    // attribute of a node's tag. Image paths inside it stand in single quotes and do not end it.
    return rml.substr(start, rml.find("\">", start) - start);
}

TEST(RmlDocument, EmptyRootGivesTheFrameWithTheStageSize) {
    NodeRef root = shim::makeObjectNode();
    EXPECT_EQ(shim::documentRml(root.get(), 1280, 720),
              kHead + "<body style=\"width:1280px;height:720px;\"></body></rml>");
    // Stage sizes are written as given: neither a negative nor a zero size is clamped or left out.
    EXPECT_EQ(shim::documentRml(root.get(), -5, 0),
              kHead + "<body style=\"width:-5px;height:0px;\"></body></rml>");
}

TEST(RmlDocument, PlainNodeIsAnAbsoluteBoxAtItsRoundedPosition) {
    NodeRef root = shim::makeObjectNode();
    // Rounding goes to the nearest whole pixel and is no truncation: 10.4 gives 10, but -3.6 gives
    // -4 where a cast would give -3.
    NodeRef n = child(root, 10.4, -3.6);
    n->scaleX = 3;  // scales and rotation are not written
    n->rotation = 45;
    EXPECT_EQ(nodeRml(n),
              "<div class=\"node\" style=\"position:absolute;left:10px;top:-4px;\"></div>");
    // The root itself gets no div; only its children appear in the body.
    EXPECT_EQ(shim::documentRml(root.get(), 800, 600),
              kHead +
                  "<body style=\"width:800px;height:600px;\">"
                  "<div class=\"node\" style=\"position:absolute;left:10px;top:-4px;\"></div>"
                  "</body></rml>");
}

// Ties go to the even neighbour, so 2.5 gives 2 while 3.5 gives 4, and 0.5000001, just past the
// tie, gives 1. A small negative keeps its sign as "-0", and a large value is written in full
// digits, never with an exponent.
TEST(RmlDocument, PositionsAreRoundedLikePrintf) {
    struct Case {
        double x;
        const char* left;
    } cases[] = {
        {2.5, "2"}, {3.5, "4"}, {-0.4, "-0"}, {0.5000001, "1"}, {1e15, "1000000000000000"}};
    NodeRef root = shim::makeObjectNode();
    for (const Case& c : cases) {
        NodeRef n = child(root, c.x, 0);
        EXPECT_EQ(firstStyle(nodeRml(n)),
                  std::string("position:absolute;left:") + c.left + "px;top:0px;")
            << c.x;
    }
}

TEST(RmlDocument, AnAbsurdPositionIsCutAt255Bytes) {
    NodeRef root = shim::makeObjectNode();
    // 1e300 has 301 digits before the point. "position:absolute;left:" takes 23 bytes, so 232
    // digits fit into the 255 and the rest, with the "px" and the whole top value, is lost.
    NodeRef n = child(root, 1e300, 0);
    // Hiding the node adds a fragment after the position, which shows that the cut applies to the
    // position fragment alone and not to the style as a whole.
    n->visible = false;
    const std::string style = firstStyle(nodeRml(n));
    // The position fragment stops inside the 301 digits; what follows it is whole.
    EXPECT_EQ(style.size(), 255u + std::string("visibility:hidden;").size());
    EXPECT_EQ(style.compare(0, 24, "position:absolute;left:1"), 0);
    EXPECT_EQ(style.substr(255), "visibility:hidden;");
}

// The number is truncated toward zero, so 2.9 gives 2 and -2.9 gives -2. 2147483647.9 still
// truncates into the 32-bit range; anything beyond it, and NaN, gives the lowest value,
// -2147483648. Only a number makes an identifier: the string "7", a boolean and an empty value
// leave the attribute out.
TEST(RmlDocument, NumberIdsBecomeIdentifiers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        NodeValue id;
        const char* attribute;
    } cases[] = {
        {NodeValue::fromNumber(2.9), " id=\"c2\""},
        {NodeValue::fromNumber(-1), " id=\"c-1\""},
        {NodeValue::fromNumber(-2.9), " id=\"c-2\""},
        {NodeValue::fromNumber(2147483647.9), " id=\"c2147483647\""},
        {NodeValue::fromNumber(2147483648.0), " id=\"c-2147483648\""},
        {NodeValue::fromNumber(-1e12), " id=\"c-2147483648\""},
        {NodeValue::fromNumber(nan), " id=\"c-2147483648\""},
        {NodeValue::fromString(u"7"), ""},
        {NodeValue::fromBoolean(true), ""},
        {NodeValue(), ""},
    };
    NodeRef root = shim::makeObjectNode();
    for (const Case& c : cases) {
        NodeRef n = child(root);
        // The entry exists in each case, so the last one checks an entry that holds an empty
        // value, not an entry that is absent.
        n->propertyEntry(u"id") = c.id;
        EXPECT_EQ(nodeRml(n), std::string("<div class=\"node\"") + c.attribute +
                                  " style=\"position:absolute;left:0px;top:0px;\"></div>");
    }
}

TEST(RmlDocument, HiddenComesBeforeOpacity) {
    NodeRef root = shim::makeObjectNode();
    NodeRef n = child(root);
    n->visible = false;
    n->alpha = 0.5;
    EXPECT_EQ(firstStyle(nodeRml(n)),
              "position:absolute;left:0px;top:0px;visibility:hidden;opacity:0.50;");

    // Opacity is written only when alpha is below 1, a comparison NaN fails as well. The test
    // comes before the rounding to two decimals, so 0.999 still writes "1.00", and a negative
    // alpha is not clamped to 0.
    struct Case {
        double alpha;
        const char* tail;
    } cases[] = {{1.0, ""},
                 {1.5, ""},
                 {std::numeric_limits<double>::quiet_NaN(), ""},
                 {0.999, "opacity:1.00;"},
                 {0.0, "opacity:0.00;"},
                 {-0.25, "opacity:-0.25;"}};
    for (const Case& c : cases) {
        NodeRef m = child(root);
        m->alpha = c.alpha;
        EXPECT_EQ(firstStyle(nodeRml(m)),
                  std::string("position:absolute;left:0px;top:0px;") + c.tail)
            << c.alpha;
    }
}

// A path longer than four bytes that does not end in ".png" counts as a directory and gets
// "/1.png". The comparison respects case, so "ui/logo.PNG" is a directory too. "a.png" and "abcde"
// are both five bytes long and differ only in their ending.
TEST(RmlDocument, DirectoryImagesShowTheirFirstFrame) {
    struct Case {
        const char* image;
        const char* decorator;
    } cases[] = {
        {"ui/button", "decorator:image('ui/button/1.png');"},
        {"ui/logo.png", "decorator:image('ui/logo.png');"},
        {"ui/logo.PNG", "decorator:image('ui/logo.PNG/1.png');"},
        {"a.png", "decorator:image('a.png');"},
        {"abcde", "decorator:image('abcde/1.png');"},
        // Four bytes or fewer are written as they are.
        {".png", "decorator:image('.png');"},
        {"dir", "decorator:image('dir');"},
        {"", ""},
    };
    NodeRef root = shim::makeObjectNode();
    for (const Case& c : cases) {
        NodeRef n = child(root);
        n->image = c.image;
        // The test writes no files for these paths, so no size can be read and the decorator
        // follows the position directly.
        EXPECT_EQ(firstStyle(nodeRml(n)),
                  std::string("position:absolute;left:0px;top:0px;") + c.decorator)
            << c.image;
    }
}

// The decorator paints across the box, so a node with an image gets the box
// the direct renderer draws the image in: the file's pixel size times the
// node's scale accumulated from the root's children down (list items start
// again from 1), a directory image by its first frame.
TEST(RmlDocument, ImageBoxesTakeTheImageSizeTimesTheAccumulatedScale) {
    // The results are not checked, so a directory left by an earlier run does no harm. The paths
    // are relative to the working directory, as are the image paths of the nodes.
    mkdir("boxes", 0755);
    mkdir("boxes/frames", 0755);
    // The pixel buffer needs width times height times 4 bytes; its content does not matter here,
    // only the size of the image.
    rendertest::writePng("boxes/wide.png", 30, 10, std::vector<std::uint8_t>(30 * 10 * 4));
    rendertest::writePng("boxes/frames/1.png", 8, 6, std::vector<std::uint8_t>(8 * 6 * 4));
    struct Case {
        const char* image;
        // The scales multiply down the tree for each axis: parent 3 and node 0.5 make 1.5, so 30
        // pixels become 45, while 2 times 1 makes 10 pixels 20. A width of 30 times 0.05 is 1.5
        // and rounds to 2.
        double parentScaleX, parentScaleY, scaleX, scaleY;
        // A list item drops the scale above it: under a parent scaled by 3 and 2 the image stays
        // 30 by 10.
        bool listItem;
        const char* size;  // the size fragment, empty for none
    } cases[] = {
        {"boxes/wide.png", 1, 1, 1, 1, false, "width:30px;height:10px;"},
        {"boxes/wide.png", 1, 1, 2, 0.5, false, "width:60px;height:5px;"},
        {"boxes/wide.png", 3, 2, 0.5, 1, false, "width:45px;height:20px;"},
        {"boxes/wide.png", 3, 2, 1, 1, true, "width:30px;height:10px;"},
        {"boxes/wide.png", 1, 1, 0.05, 1, false, "width:2px;height:10px;"},
        {"boxes/frames", 1, 1, 2, 2, false, "width:16px;height:12px;"},
        {"boxes/missing.png", 1, 1, 1, 1, false, ""},
        {"boxes/nothing", 1, 1, 1, 1, false, ""},
    };
    for (const Case& c : cases) {
        // A new tree for each case keeps the search below from finding a node of an earlier case.
        NodeRef root = shim::makeObjectNode();
        NodeRef parent = child(root);
        parent->scaleX = c.parentScaleX;
        parent->scaleY = c.parentScaleY;
        NodeRef n = child(parent, 4, 5);
        n->image = c.image;
        n->scaleX = c.scaleX;
        n->scaleY = c.scaleY;
        if (c.listItem) n->propertyEntry(u"__listItem") = NodeValue::fromBoolean(true);
        // A frame without a file of its own: the first frame is shown.
        n->currentFrame = 2;
        // The whole document is written, not the one node, because the parent's scale has to reach
        // the image box from above.
        const std::string rml = shim::documentRml(root.get(), 100, 100);
        std::string path = c.image;
        // The same ending rule as the writer's, without its exception for short paths, which no
        // case here needs: "boxes/frames" becomes "boxes/frames/1.png".
        if (path.size() < 4 || path.compare(path.size() - 4, 4, ".png") != 0) path += "/1.png";
        // The searched text runs from the position to the closing quote without a gap. For a file
        // that does not exist the size is empty, so the search also proves that no width or height
        // was written.
        EXPECT_NE(rml.find("style=\"position:absolute;left:4px;top:5px;" + std::string(c.size) +
                           "decorator:image('" + path + "');\""),
                  std::string::npos)
            << c.image << " " << c.scaleX << "\n"
            << rml;
    }
}

TEST(RmlDocument, ADirectoryImageShowsItsCurrentFrameAtTheFirstFramesSize) {
    mkdir("turning", 0755);
    rendertest::writePng("turning/1.png", 8, 6, std::vector<std::uint8_t>(8 * 6 * 4));
    // The second frame differs in size from the first on purpose of the check: the box must stay 8
    // by 6 while the picture shown is the 4 by 4 one, so turning a frame does not resize the node.
    rendertest::writePng("turning/2.png", 4, 4, std::vector<std::uint8_t>(4 * 4 * 4));
    NodeRef root = shim::makeObjectNode();
    NodeRef n = child(root);
    n->image = "turning";
    n->currentFrame = 2;
    EXPECT_EQ(firstStyle(nodeRml(n)),
              "position:absolute;left:0px;top:0px;width:8px;height:6px;"
              "decorator:image('turning/2.png');");
}

// A label sits where the direct renderer puts it: without a style, centred
// in its node's image box (or at the node's origin without one); with one,
// in its own box (scaled with the node) on its side, with its size and
// colours on the span; a focused styled label carries its focus colour and
// highlight itself.
TEST(RmlDocument, LabelsSitInTheirBoxWithTheirStyle) {
    mkdir("labels", 0755);
    rendertest::writePng("labels/button.png", 40, 20, std::vector<std::uint8_t>(40 * 20 * 4));
    shim::LabelStyle styled;
    styled.hasSize = true;
    // Font sizes grow with the node's scale: 20 times 2 is the 40px expected below.
    styled.size = 20;
    styled.hasColour = true;
    styled.colour = shim::LabelColour{1, 0, 0, 1};
    styled.hasFocusColour = true;
    // Colour parts become two hex digits each, rounded: an alpha of 0.5 is 127.5 of 255 and gives
    // 80, and the 0.25 further down is 63.75 and gives 40.
    styled.focusColour = shim::LabelColour{0, 1, 0, 0.5f};
    // The label box is a flex column, so the horizontal side goes into align-items and the
    // vertical one into justify-content. The side is also written as text-align on the span, for
    // the lines within it.
    styled.align = shim::LabelAlign::Right;
    styled.valign = shim::LabelVAlign::Bottom;
    styled.hasBox = true;
    styled.boxX = 2;
    styled.boxY = 3;
    styled.boxWidth = 100;
    styled.boxHeight = 30;
    styled.wrap = true;
    // Copied only after all fields of the base style are set; a field set on the base after this
    // point would be missing from the copies.
    shim::LabelStyle noHighlight = styled;
    // No highlight is still written out, as a transparent background with zero padding and margin,
    // because the focused rule in the document's style sheet would otherwise apply to the span.
    noHighlight.highlight = shim::LabelHighlight::None;
    shim::LabelStyle ownHighlight = styled;
    ownHighlight.highlight = shim::LabelHighlight::Colour;
    ownHighlight.highlightColour = shim::LabelColour{0, 0, 1, 0.25f};
    shim::LabelStyle bare;  // a style without keys: the span keeps the usual look
    shim::LabelStyle huge;
    huge.hasSize = true;
    // The size is capped at 512px. This style has no box and its case has no image, so the span
    // stands directly in the node without a label box.
    huge.size = 1e30f;

    // The image is 40 by 20 and the node's scale 2, hence 80 by 40. The box starts at 0, not at
    // the node's own position of 1, since it lies inside the node's div.
    const std::string centred =
        "<div class=\"labelbox\" style=\"position:absolute;left:0px;top:0px;width:80px;"
        "height:40px;display:flex;flex-direction:column;justify-content:center;"
        "align-items:center;\">";
    // The style's box of 2, 3, 100 and 30 is scaled by 2 in position as well as size, and it wins
    // over the image box when the node has both.
    const std::string ownBox =
        "<div class=\"labelbox\" style=\"position:absolute;left:4px;top:6px;width:200px;"
        "height:60px;display:flex;flex-direction:column;justify-content:flex-end;"
        "align-items:flex-end;\">";
    // Wrapping turns white-space into pre-wrap; the styles without it below expect pre.
    const std::string text = "text-align:right;line-height:1.2;white-space:pre-wrap;";
    struct Case {
        const char* what;
        const char* image;
        const shim::LabelStyle* style;
        bool focused;
        std::string label;  // what follows the node's opening tag
    } cases[] = {
        {"unstyled, no image", "", nullptr, false, "<span class=\"label\">Go</span>"},
        {"unstyled, centred in its image", "labels/button.png", nullptr, false,
         centred + "<span class=\"label\">Go</span></div>"},
        {"unstyled and focused: the document's rule", "labels/button.png", nullptr, true,
         centred + "<span class=\"label\">Go</span></div>"},
        {"styled", "labels/button.png", &styled, false,
         ownBox + "<span class=\"label\" style=\"font-size:40px;color:#ff0000ff;" + text +
             "\">Go</span></div>"},
        {"styled and focused", "", &styled, true,
         ownBox +
             "<span class=\"label\" style=\"font-size:40px;color:#00ff0080;"
             "background-color:#6ea5ffa6;padding:6px 14px;margin:0px -14px;" +
             text + "\">Go</span></div>"},
        {"focused, no highlight", "", &noHighlight, true,
         ownBox +
             "<span class=\"label\" style=\"font-size:40px;color:#00ff0080;"
             "background-color:#00000000;padding:0px;margin:0px;" +
             text + "\">Go</span></div>"},
        {"focused, its own highlight", "", &ownHighlight, true,
         ownBox +
             "<span class=\"label\" style=\"font-size:40px;color:#00ff0080;"
             "background-color:#0000ff40;padding:6px 14px;margin:0px -14px;" +
             text + "\">Go</span></div>"},
        {"a size beyond what RmlUi should render", "", &huge, false,
         "<span class=\"label\" style=\"font-size:512px;text-align:center;line-height:1.2;"
         "white-space:pre;\">Go</span>"},
        {"a style without keys", "labels/button.png", &bare, false,
         centred + "<span class=\"label\" style=\"text-align:center;line-height:1.2;"
                   "white-space:pre;\">Go</span></div>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NodeRef root = shim::makeObjectNode();
        NodeRef n = child(root, 1, 1);
        n->scaleX = 2;
        n->scaleY = 2;
        n->image = c.image;
        n->propertyEntry(u"label") = NodeValue::fromString(u"Go");
        n->propertyEntry(u"__focused") = NodeValue::fromBoolean(c.focused);
        // The node owns its style, so each case hands it a copy and the shared ones stay unchanged
        // for the cases after it.
        if (c.style != nullptr) n->labelStyle = std::make_unique<shim::LabelStyle>(*c.style);
        const std::string rml = nodeRml(n);
        // The first quote followed by ">" ends the node's opening tag, and the 6 taken off at the
        // end is the length of its closing "</div>". What remains is the label with its box.
        const std::size_t open = rml.find("\">") + 2;
        EXPECT_EQ(rml.substr(open, rml.size() - open - 6), c.label) << rml;
    }
}

// The focus value is read as a truth value, so the number 1 counts like true, and an entry holding
// an empty value counts as not focused.
TEST(RmlDocument, TheFocusedNodeCarriesTheFocusedClass) {
    struct Case {
        NodeValue focused;
        const char* classes;
    } cases[] = {
        {NodeValue::fromBoolean(true), "node focused"},
        {NodeValue::fromNumber(1), "node focused"},
        {NodeValue::fromBoolean(false), "node"},
        {NodeValue(), "node"},
    };
    NodeRef root = shim::makeObjectNode();
    for (const Case& c : cases) {
        NodeRef n = child(root);
        n->propertyEntry(u"__focused") = c.focused;
        EXPECT_EQ(nodeRml(n), std::string("<div class=\"") + c.classes +
                                  "\" style=\"position:absolute;left:0px;top:0px;\"></div>");
    }
}

// The label has no box around it although the node has an image: the frame's file does not exist
// here, so there is no image size to centre it in.
TEST(RmlDocument, StyleFragmentsComeInTheirOrder) {
    NodeRef root = shim::makeObjectNode();
    NodeRef n = child(root, 1, 2);
    n->visible = false;
    n->alpha = 0.25;
    n->image = "img/frames";
    n->propertyEntry(u"id") = NodeValue::fromNumber(5);
    n->propertyEntry(u"label") = NodeValue::fromString(u"Go");
    EXPECT_EQ(nodeRml(n),
              "<div class=\"node\" id=\"c5\" style=\"position:absolute;left:1px;top:2px;"
              "visibility:hidden;opacity:0.25;decorator:image('img/frames/1.png');\">"
              "<span class=\"label\">Go</span></div>");
}

// Only the two angle brackets and the ampersand are escaped; quotes stay as they are, since the
// label is element text and not an attribute. An empty string and a value that is no string give
// no span at all.
TEST(RmlDocument, LabelsAreEscapedUtf8) {
    struct Case {
        NodeValue label;
        const char* span;
    } cases[] = {
        {NodeValue::fromString(u"a<b&c>d \"q\" 'r'"),
         "<span class=\"label\">a&lt;b&amp;c&gt;d \"q\" 'r'</span>"},
        {NodeValue::fromString(u"Caf\u00e9 \u20ac"),
         "<span class=\"label\">Caf\xc3\xa9 \xe2\x82\xac</span>"},
        {NodeValue::fromString(u""), ""},
        {NodeValue::fromNumber(3), ""},
        {NodeValue::fromBoolean(true), ""},
    };
    NodeRef root = shim::makeObjectNode();
    for (const Case& c : cases) {
        NodeRef n = child(root);
        n->propertyEntry(u"label") = c.label;
        EXPECT_EQ(nodeRml(n), std::string("<div class=\"node\" style=\"position:absolute;left:0px;"
                                          "top:0px;\">") +
                                  c.span + "</div>");
    }
}

TEST(RmlDocument, ChildrenNestInOrderAndEmptyEntriesAreSkipped) {
    NodeRef root = shim::makeObjectNode();
    NodeRef a = child(root, 1, 0);
    // Pushed straight into the list to leave an empty entry between two children; the child after
    // it must still be written.
    root->children.push_back(nullptr);
    NodeRef c = child(root, 3, 0);
    NodeRef b = child(a, 2, 0);
    a->children.push_back(nullptr);
    NodeRef d = child(a, 4, 0);
    // Gives only the opening tag, so the expected text below places each closing tag itself and
    // thereby shows the nesting: 1 holds 2 and 4, and 3 follows as its sibling.
    auto div = [](int x) {
        return "<div class=\"node\" style=\"position:absolute;left:" + std::to_string(x) +
               "px;top:0px;\">";
    };
    EXPECT_EQ(shim::documentRml(root.get(), 1, 1),
              kHead + "<body style=\"width:1px;height:1px;\">" + div(1) + div(2) + "</div>" +
                  div(4) + "</div></div>" + div(3) + "</div></body></rml>");
}

TEST(RmlDocument, SevenLevelsBelowTheRootAreWritten) {
    NodeRef root = shim::makeObjectNode();
    NodeRef parent = root;
    // A single chain of nine nodes, each with its level as its identifier, so the text tells
    // exactly where the writer stopped. Level 1 is written at depth 0, level 7 at depth 6, and
    // level 8 would be depth 7.
    for (int level = 1; level <= 9; ++level) {
        NodeRef n = child(parent);
        n->propertyEntry(u"id") = NodeValue::fromNumber(level);
        parent = n;
    }
    const std::string text = shim::documentRml(root.get(), 10, 10);
    for (int level = 1; level <= 7; ++level)
        EXPECT_NE(text.find("id=\"c" + std::to_string(level) + "\""), std::string::npos) << level;
    EXPECT_EQ(text.find("id=\"c8\""), std::string::npos);
    EXPECT_EQ(text.find("id=\"c9\""), std::string::npos);
    // Opening and closing tags are counted apart to show that the cut leaves no div open. "</div>"
    // does not contain "<div", so neither count includes the other.
    std::size_t opened = 0, closed = 0;
    for (std::size_t at = text.find("<div"); at != std::string::npos;
         at = text.find("<div", at + 1))
        ++opened;
    for (std::size_t at = text.find("</div>"); at != std::string::npos;
         at = text.find("</div>", at + 1))
        ++closed;
    EXPECT_EQ(opened, 7u);
    EXPECT_EQ(closed, 7u);
    // The last level written is an ordinary, complete div that is merely empty, closed directly
    // before its parent.
    EXPECT_NE(text.find("id=\"c7\" style=\"position:absolute;left:0px;top:0px;\"></div></div>"),
              std::string::npos);

    // Written from deeper down, the cut comes sooner.
    std::string fromDepth5;
    // Starting at depth 5, level 1 takes depth 5 and level 2 depth 6, the last one written; level
    // 3 would be depth 7 and is left out.
    shim::writeNodeRml(fromDepth5, *root->children[0], 5);
    EXPECT_NE(fromDepth5.find("id=\"c2\""), std::string::npos);
    EXPECT_EQ(fromDepth5.find("id=\"c3\""), std::string::npos);
}

TEST(RmlDocument, NumbersIgnoreTheProcessLocale) {
    // Copied into a string because the pointer setlocale returns may be overwritten by the next
    // call, and the name is needed to restore the locale.
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    // The second name is tried only if the first is not installed. A failed call leaves the locale
    // as it was.
    const bool switched = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr ||
                          std::setlocale(LC_ALL, "de_DE") != nullptr;
    NodeRef root = shim::makeObjectNode();
    NodeRef n = child(root, 1234.6, 0);
    n->alpha = 0.75;
    const std::string style = firstStyle(nodeRml(n));
    // Restored before the check, so the German locale does not carry over into other tests even
    // when the comparison fails.
    std::setlocale(LC_ALL, saved.c_str());
    // With a decimal comma the opacity would read "0,75". The check runs before the skip, so it
    // holds in the current locale even where no German one is installed.
    EXPECT_EQ(style, "position:absolute;left:1235px;top:0px;opacity:0.75;");
    if (!switched) GTEST_SKIP() << "no German locale installed; checked in the C locale only";
}

}  // namespace
