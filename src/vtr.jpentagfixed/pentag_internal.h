// Not offered to plug-ins and may change: what the compositor's files
// share, the refusal of a broken precondition.
#pragma once

// True when the condition holds; otherwise false after the condition's text
// ("vtr.jpentag30: CONDITION") on standard output. A broken precondition is
// refused this way and never ends the process.
bool pentag_require(bool holds, const char *condition);

// Draws overlay index (its record's size, 4 bytes a pixel) onto the marker whose homography F
// carries the unit square onto the marker's corners: places it by its settings, records its
// centre, and draws it by inverse mapping into out (the set-up frame's size). Returns 0, or -1
// when its placed homography cannot be inverted and nothing was drawn (the centre is still
// recorded). The compositor must be set up and index within markerNum.
int pentag_draw_overlay(unsigned char *out, const unsigned char *overlay, int index, const float F[9]);
