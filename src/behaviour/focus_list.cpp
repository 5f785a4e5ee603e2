/*
 * Copies the focusable nodes found by collectFocusables, with their rectangles from
 * nodeScreenRect, into the game's array, stopping when it is full.
 */
#include "focus_list.h"

#include <vector>

#include "focus.h"
#include "player_record.h"

namespace shim {

std::int32_t fillFocusableItems(YoxiPlayer& player, FocusableItem* items, std::int32_t maxItems) {
    if (items == nullptr || maxItems <= 0 || !player.root) return 0;
    const std::vector<NodeRef> focusables = collectFocusables(player.root);
    std::int32_t count = 0;
    for (const NodeRef& node : focusables) {
        if (count >= maxItems) break;
        const ScreenRect rect = nodeScreenRect(*node);
        FocusableItem& item = items[count];
        // A plain address without ownership: the references in `focusables` end with this
        // function, so the entry does not keep its node alive.
        item.node = node.get();
        item.x0 = rect.x0;
        item.y0 = rect.y0;
        item.x1 = rect.x1;
        item.y1 = rect.y1;
        ++count;
    }
    return count;
}

}  // namespace shim
