// Place names and encounter zones set when the hero passes a warp.
#pragma once

void UpdatePlace();
