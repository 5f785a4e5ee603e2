// The property names the library gives meaning to: every layer that reads or
// writes them (the model's stored fields, the bundle loader, method calls,
// focus and navigation, drawing, the RML document) names them from here.
// Names the library adds itself begin with two underscores.
#pragma once

#include <string>

namespace shim {
namespace props {

// Stored in the node's own fields (the movie's display-object properties).
inline const std::u16string kX{u"x"};
inline const std::u16string kY{u"y"};
inline const std::u16string kAlpha{u"alpha"};
inline const std::u16string kScaleX{u"scaleX"};
inline const std::u16string kScaleY{u"scaleY"};
inline const std::u16string kVisible{u"visible"};
inline const std::u16string kRotation{u"rotation"};
inline const std::u16string kCurrentFrame{u"currentFrame"};
inline const std::u16string kTotalFrames{u"totalFrames"};

// What the game gives its controls ("Init", "SetLabel", "addNewItem", ...).
inline const std::u16string kLabel{u"label"};
inline const std::u16string kId{u"id"};
inline const std::u16string kEnabled{u"enabled"};
// The focus rectangle's size; 200 x 40 when not positive numbers.
inline const std::u16string kWidth{u"width"};
inline const std::u16string kHeight{u"height"};

// Explicit navigation links, from the bundle's "V" lines: the name of the
// root child the arrow key moves the focus to.
inline const std::u16string kNavUp{u"navUp"};
inline const std::u16string kNavDown{u"navDown"};
inline const std::u16string kNavLeft{u"navLeft"};
inline const std::u16string kNavRight{u"navRight"};

// Added by the library.
inline const std::u16string kFocused{u"__focused"};
inline const std::u16string kListItem{u"__listItem"};
inline const std::u16string kIsList{u"__isList"};
inline const std::u16string kCallbackResult{u"__callback_result__"};

}  // namespace props
}  // namespace shim
