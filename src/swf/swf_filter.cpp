/*
 * Steps over a filter list by computing the byte size of each filter from its id, so the caller's
 * reader ends up on the field that follows.
 */
#include "swf_filter.h"

#include <string>

namespace swf {

int skipFilterList(SwfBitReader& in) {
    const int count = in.u8();
    for (int i = 0; i < count; ++i) {
        const int id = in.u8();
        switch (id) {
            case 0: in.skip(23); break;  // drop shadow
            case 1: in.skip(9); break;   // blur
            case 2: in.skip(15); break;  // glow
            case 3: in.skip(27); break;  // bevel
            case 4:                      // gradient glow
            case 7: {                    // gradient bevel
                const std::size_t colours = in.u8();
                // Each colour takes 5 bytes beside 19 fixed ones, so 2 colours skip 29. Sizes come
                // from the id and counts alone, which is why an unknown id cannot be stepped over.
                in.skip(colours * 5 + 19);
                break;
            }
            case 5: {  // convolution
                const std::size_t w = in.u8();
                const std::size_t h = in.u8();
                in.skip(8 + w * h * 4 + 5);
                break;
            }
            case 6: in.skip(80); break;  // colour matrix
            default: in.fail("unknown filter " + std::to_string(id));
        }
    }
    return count;
}

}  // namespace swf
