// The style of a text field as the movie sets it, for the "S" line of the
// field's node: its font height, text colour, alignment, the area its text
// fills (the field's bounds less the 2-pixel gutter and its margins),
// whether it wraps, and its text from the top; an HTML field takes its
// alignment, colour and size from its first paragraph and font tags.
#pragma once

#include "bundle_records.h"
#include "swf_records.h"
#include "swf_text.h"

namespace yoxi_import {

// The field's style in the pixel space of its own node, whose origin is the
// top-left corner of the field's bounds. The field is shown under the colour
// transform `cx`, inside one `outer` (a button record's inside its
// placement's).
shim::TextStyle fieldStyle(const swf::SwfEditText& field, const swf::SwfColorTransform& cx,
                           const swf::SwfColorTransform& outer = swf::SwfColorTransform{});

}  // namespace yoxi_import
