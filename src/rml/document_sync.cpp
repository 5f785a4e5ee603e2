/*
 * Writes a node tree as RML text and later as a list of edits, keeping a mirror of records that
 * matches the elements written. build fills the mirror through writeChildren and writeNode, which
 * call each other down the tree; sync walks tree and mirror side by side through syncChildren and
 * syncNode, and returns to the writing pair where content must be made anew. The mirror is updated
 * as edits are queued, not when they are applied, so a list that never reaches the document leaves
 * later paths and comparisons wrong.
 */
#include "document_sync.h"

#include <cstring>

#include "property_names.h"
#include "value_conversions.h"

namespace shim {

namespace {

// Equal as stored: a NaN matches itself, so it does not count as a change
// on every draw.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool isFocused(const YoxiObjectNode& node) {
    const NodeValue* focused = node.findProperty(props::kFocused);
    return focused != nullptr && toBoolean(*focused);
}

// A label of another kind than String counts as no label. The pointer leads into the node's own
// property, so it must not be kept; lookOf copies the text.
const NodeValue* labelValue(const YoxiObjectNode& node) {
    const NodeValue* label = node.findProperty(props::kLabel);
    return label != nullptr && label->kind == ValueKind::String ? label : nullptr;
}

// The path is copied, so callers may go on pushing and popping their shared one after the edit is
// queued.
RmlEdit edit(RmlEdit::Kind kind, const std::vector<int>& path, const char* name,
             std::string value) {
    RmlEdit e;
    e.kind = kind;
    e.path = path;
    e.name = name;
    e.value = std::move(value);
    return e;
}

}  // namespace

// Whatever is recorded here must also be compared in lookMatches: an input of the markup that is
// missing from either one could change without producing an edit.
DocumentSync::NodeLook DocumentSync::lookOf(const YoxiObjectNode& node, double scaleX,
                                            double scaleY) {
    NodeLook look;
    look.x = node.x;
    look.y = node.y;
    look.alpha = node.alpha;
    look.scaleX = scaleX;
    look.scaleY = scaleY;
    look.visible = node.visible;
    look.focused = isFocused(node);
    const NodeValue* id = node.findProperty(props::kId);
    if (id != nullptr) {
        look.idKind = id->kind;
        look.idNumber = id->number;
    }
    if (const NodeValue* label = labelValue(node)) {
        look.hasLabel = true;
        look.label = label->string;
    }
    look.image = node.image;
    look.currentFrame = node.currentFrame;
    // Kept for comparing addresses, never dereferenced through the look.
    look.labelStyle = node.labelStyle.get();
    return look;
}

bool DocumentSync::lookMatches(const NodeLook& look, const YoxiObjectNode& node, double scaleX,
                               double scaleY) {
    if (!sameBits(look.x, node.x) || !sameBits(look.y, node.y) ||
        !sameBits(look.alpha, node.alpha) || !sameBits(look.scaleX, scaleX) ||
        !sameBits(look.scaleY, scaleY) || look.visible != node.visible ||
        look.image != node.image || look.currentFrame != node.currentFrame ||
        look.focused != isFocused(node) || look.labelStyle != node.labelStyle.get())
        return false;
    const NodeValue* id = node.findProperty(props::kId);
    // A missing id reads as Undefined, the default in NodeLook, so a node that never had one keeps
    // matching.
    const ValueKind idKind = id != nullptr ? id->kind : ValueKind::Undefined;
    if (idKind != look.idKind || (id != nullptr && !sameBits(id->number, look.idNumber)))
        return false;
    const NodeValue* label = labelValue(node);
    if ((label != nullptr) != look.hasLabel) return false;
    return label == nullptr || label->string == look.label;
}

// Null children are skipped just as writeChildren skips them: {A, null, B} matches the records {A,
// B}. A true result also means that the recorded node pointers are alive, which syncChildren
// relies on when it dereferences them.
bool DocumentSync::sameChildren(const YoxiObjectNode& parent, const std::vector<Written>& written) {
    std::size_t at = 0;
    for (const NodeRef& child : parent.children) {
        if (!child) continue;
        if (at == written.size() || written[at].node != child.get() || written[at].alive.expired())
            return false;
        ++at;
    }
    return at == written.size();
}

void DocumentSync::writeNode(std::string& text, const YoxiObjectNode& node, int depth,
                             double parentScaleX, double parentScaleY, Written& written) {
    double scaleX = 1.0, scaleY = 1.0;
    accumulatedScale(node, parentScaleX, parentScaleY, scaleX, scaleY);
    written.node = &node;
    // The cast is there because a const node would give a weak_ptr to const; the node is not
    // modified.
    written.alive = const_cast<YoxiObjectNode&>(node).weak_from_this();
    written.look = lookOf(node, scaleX, scaleY);
    written.markup = nodeMarkup(node, scaleX, scaleY);
    appendNodeOpening(text, written.markup);
    written.children.clear();
    // The body's children are at depth 0, so a node at kMaxRmlDepth is still written, but without
    // its children. syncNode stops at the same depth; otherwise it would find children with no
    // records and write them after all.
    if (depth < kMaxRmlDepth)
        writeChildren(text, node, depth + 1, scaleX, scaleY, written.children);
    text += "</div>";
}

void DocumentSync::writeChildren(std::string& text, const YoxiObjectNode& parent, int depth,
                                 double scaleX, double scaleY, std::vector<Written>& written) {
    written.clear();
    for (const NodeRef& child : parent.children) {
        if (!child) continue;
        written.emplace_back();
        // The reference to the last record stays valid during the recursion, which grows that
        // record's own children and not this vector.
        writeNode(text, *child, depth, scaleX, scaleY, written.back());
    }
}

std::string DocumentSync::build(const NodeRef& root, std::int32_t stageWidth,
                                std::int32_t stageHeight) {
    std::string text = documentHead(stageWidth, stageHeight);
    root_ = root.get();
    rootAlive_ = root;
    top_.clear();
    // The root gets no element of its own: its children go straight into the body, starting at
    // scale 1.
    if (root) writeChildren(text, *root, 0, 1.0, 1.0, top_);
    text += kDocumentTail;
    return text;
}

void DocumentSync::syncChildren(const YoxiObjectNode& parent, int depth, double scaleX,
                                double scaleY, const NodeMarkup& markup,
                                std::vector<Written>& written, std::vector<int>& path,
                                std::vector<RmlEdit>& edits) {
    if (!sameChildren(parent, written)) {
        // Children added, removed or replaced: the element's content is
        // written again (the label first, as it was).
        std::string inner = labelRml(markup);
        writeChildren(inner, parent, depth, scaleX, scaleY, written);
        edits.push_back(edit(RmlEdit::Kind::SetInnerRml, path, "", std::move(inner)));
        return;
    }
    // A label, boxed or not, takes element index 0 and moves the children up by one: with a label,
    // the record at i = 1 is element 2. The index counts records, not parent.children, which may
    // hold nulls.
    const int first = markup.label.empty() ? 0 : 1;
    for (std::size_t i = 0; i < written.size(); ++i) {
        path.push_back(first + static_cast<int>(i));
        syncNode(*written[i].node, depth, scaleX, scaleY, written[i], path, edits);
        path.pop_back();
    }
}

// The accumulated scale is part of the look, so a scale change on a parent reaches its descendants
// here although their own fields are unchanged.
void DocumentSync::syncNode(const YoxiObjectNode& node, int depth, double parentScaleX,
                            double parentScaleY, Written& written, std::vector<int>& path,
                            std::vector<RmlEdit>& edits) {
    double scaleX = 1.0, scaleY = 1.0;
    accumulatedScale(node, parentScaleX, parentScaleY, scaleX, scaleY);
    if (!lookMatches(written.look, node, scaleX, scaleY)) {
        written.look = lookOf(node, scaleX, scaleY);
        NodeMarkup markup = nodeMarkup(node, scaleX, scaleY);
        // Still the markup in the document until the move below; a look that differs but gives
        // equal text queues no edit.
        NodeMarkup& was = written.markup;
        if (markup.classes != was.classes)
            edits.push_back(edit(RmlEdit::Kind::SetAttribute, path, "class", markup.classes));
        if (markup.id != was.id) {
            edits.push_back(markup.id.empty()
                                ? edit(RmlEdit::Kind::RemoveAttribute, path, "id", "")
                                : edit(RmlEdit::Kind::SetAttribute, path, "id", markup.id));
        }
        if (markup.style != was.style)
            edits.push_back(edit(RmlEdit::Kind::SetAttribute, path, "style", markup.style));
        // A label or its box came or went: the element's content is written
        // again. Otherwise the label's text and styles are edited in place:
        // its box is the element's first child, the span the box's (or,
        // without a box, the element's first child itself).
        const bool spanChanged = markup.label.empty() != was.label.empty() ||
                                 markup.labelBox.empty() != was.labelBox.empty();
        if (!spanChanged && !markup.label.empty()) {
            // For a node at path {2} with a boxed label, the box is {2, 0} and the span {2, 0, 0};
            // without a box the span is {2, 0}.
            path.push_back(0);
            if (markup.labelBox != was.labelBox)
                edits.push_back(edit(RmlEdit::Kind::SetAttribute, path, "style", markup.labelBox));
            if (!markup.labelBox.empty()) path.push_back(0);
            if (markup.labelStyle != was.labelStyle) {
                edits.push_back(
                    markup.labelStyle.empty()
                        ? edit(RmlEdit::Kind::RemoveAttribute, path, "style", "")
                        : edit(RmlEdit::Kind::SetAttribute, path, "style", markup.labelStyle));
            }
            if (markup.label != was.label)
                edits.push_back(edit(RmlEdit::Kind::SetInnerRml, path, "", markup.label));
            if (!markup.labelBox.empty()) path.pop_back();
            path.pop_back();
        }
        // spanChanged had to be worked out before this move; from here on `was` holds the new
        // markup, which labelRml and syncChildren read.
        was = std::move(markup);
        if (spanChanged) {
            std::string inner = labelRml(was);
            written.children.clear();
            if (depth < kMaxRmlDepth)
                writeChildren(inner, node, depth + 1, scaleX, scaleY, written.children);
            edits.push_back(edit(RmlEdit::Kind::SetInnerRml, path, "", std::move(inner)));
            // The subtree was just written and remembered from the current tree, so there is
            // nothing left to compare below.
            return;
        }
    }
    // Reached for an unchanged node too, since its look says nothing about its descendants.
    if (depth < kMaxRmlDepth) {
        syncChildren(node, depth + 1, scaleX, scaleY, written.markup, written.children, path,
                     edits);
    }
}

void DocumentSync::sync(const NodeRef& root, std::vector<RmlEdit>& edits) {
    std::vector<int> path;
    // The expiry check catches a new root at the old one's address. It is skipped for a null root,
    // whose weak pointer always reads as expired and would rewrite the empty body on every draw.
    if (root.get() != root_ || (root && rootAlive_.expired())) {
        // Another tree: the body's content is written again.
        root_ = root.get();
        rootAlive_ = root;
        std::string inner;
        top_.clear();
        if (root) writeChildren(inner, *root, 0, 1.0, 1.0, top_);
        edits.push_back(edit(RmlEdit::Kind::SetInnerRml, path, "", std::move(inner)));
        return;
    }
    if (root) syncChildren(*root, 0, 1.0, 1.0, NodeMarkup(), top_, path, edits);
}

}  // namespace shim
