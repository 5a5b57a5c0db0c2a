// Small helpers for scenes that wait on the one-key latch.
#pragma once

// Asks for a key this tick; true (and the latch cleared) once Enter or Space
// has come. Any other key stays latched without effect.
bool TakeEnterOrSpace();
