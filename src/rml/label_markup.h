// The style of a node's label in the RML document, so that both
// presentations put the same text in the same place: a label sits in a box
// (its style's own, or the node's image box) that aligns it as the quad
// presentation does, centred unless its style says otherwise; its style's
// size, colours and wrapping go on the label's span. A focused styled label
// carries its focus colour and highlight itself (its own style would hide
// the document's rule for focused labels).
#pragma once

#include <string>

#include "label_style.h"

namespace shim {

// The node's image box, in display pixels at the node's accumulated scale.
struct LabelImageBox {
    bool known = false;
    double width = 0.0, height = 0.0;
};

// Sets the box style (empty: no box, the label sits at the node's origin)
// and the span's style (empty: the document's usual label look). `style` is
// null for an unstyled label.
void labelMarkupStyles(const LabelStyle* style, bool focused, const LabelImageBox& image,
                       double scaleX, double scaleY, std::string& box, std::string& span);

}  // namespace shim
