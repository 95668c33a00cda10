// The geometry of the about box's closing animation: the box lifts towards the viewer and
// drops back in bounces of 100, 33, 11, 3 and 1 percent, with a shadow moved by the lift.
#pragma once

#include "AfxTypes.h"

#include <vector>

// One frame, in the coordinates of the 3W × 3H picture around a W × H box whose own place
// is (W/2, H/2)-(3W/2, 3H/2).
struct CAboutFrame {
    int nLift;      // f, the lift in percent
    RECT rcShadow;  // black, W × H, moved right and down by the lift
    RECT rcPicture; // the box's picture enlarged by f percent about its centre
};

// The 63 frames (41, 14, 5, 2 and 1 per bounce) for a box of W × H.
std::vector<CAboutFrame> GetAboutFrames(int W, int H);

// Pause between two frames, in milliseconds.
constexpr int kAboutFrameMs = 15;
