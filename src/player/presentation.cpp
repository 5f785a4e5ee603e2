#include "presentation.h"

#include "player_record.h"
#include "rml_backend.h"
#include "scene_drawing.h"

namespace shim {

void drawPlayer(YoxiPlayer* player) {
    if (isRmlEnabled()) {
        // RmlUi's clock follows the player being drawn.
        setRmlElapsedTime(player != nullptr ? player->elapsedSeconds : 0.0);
        renderPlayerContext(player);
    } else {
        drawScene(player);
    }
}

}  // namespace shim
