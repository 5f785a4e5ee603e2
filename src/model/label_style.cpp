/*
 * Decides whether two label styles are equal, field by field; operator!= in the header negates
 * this result.
 */
#include "label_style.h"

namespace shim {

// A value counts even when its flag is off: with hasSize false in both, sizes 0 and 22 still
// compare unequal. Floats must match exactly, without tolerance.
bool LabelStyle::operator==(const LabelStyle& o) const {
    return hasSize == o.hasSize && size == o.size && hasColour == o.hasColour &&
           colour == o.colour && hasFocusColour == o.hasFocusColour &&
           focusColour == o.focusColour && highlight == o.highlight &&
           highlightColour == o.highlightColour && align == o.align && valign == o.valign &&
           hasBox == o.hasBox && boxX == o.boxX && boxY == o.boxY && boxWidth == o.boxWidth &&
           boxHeight == o.boxHeight && wrap == o.wrap;
}

}  // namespace shim
