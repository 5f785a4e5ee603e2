// The style of a text field as the movie sets it, for the "S" line of the
// field's node: its font height, text colour, alignment, the area its text
// fills (the field's bounds less the 2-pixel gutter and its margins),
// whether it wraps, and its text from the top.
#pragma once

#include "bundle_records.h"
#include "swf_records.h"
#include "swf_text.h"

namespace yoxi_import {

// The field's style in the pixel space of its own node, whose origin is the
// top-left corner of the field's bounds. `cx` is the colour transform the
// field is shown under.
shim::TextStyle fieldStyle(const swf::SwfEditText& field, const swf::SwfColorTransform& cx);

}  // namespace yoxi_import
