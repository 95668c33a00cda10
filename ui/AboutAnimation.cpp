// Frames of the closing animation; halves are integer divisions rounded toward zero.
#include "AboutAnimation.h"

#include <cstdlib>

// Strings together bounces of shrinking height e; within each, the lift f climbs from 0 and falls
// back as s sweeps from -e towards e.
std::vector<CAboutFrame> GetAboutFrames(int W, int H) {
    std::vector<CAboutFrame> frames;
    for (int e = 100; e > 0; e /= 3) {
        // For e = 33, s runs -33, -28, ... 32, so f peaks at 31 and ends at 1.
        for (int s = -e; s <= e; s += 5) {
            const int f = e - std::abs(s);
            const int dx = f * W / 100;
            const int dy = f * H / 100;
            CAboutFrame frame;
            frame.nLift = f;
            frame.rcShadow = {W / 2 + dx, H / 2 + dy, W / 2 + dx + W, H / 2 + dy + H};
            frame.rcPicture = {W / 2 - dx / 2, H / 2 - dy / 2, (3 * W + dx) / 2, (3 * H + dy) / 2};
            frames.push_back(frame);
        }
    }
    return frames;
}
