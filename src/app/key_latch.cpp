/*
 * Polls the shared key latch for Enter or Space and re-arms it on every call.
 */
#include "app/key_latch.h"

#include "app/game_state.h"

bool TakeEnterOrSpace() {
    G.keyWait = 1;
    if (G.keyCode != VK_RETURN && G.keyCode != VK_SPACE) return false;
    G.keyWait = 0;
    G.keyCode = 0;
    return true;
}
