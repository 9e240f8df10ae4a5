// The graph's handles: their strips and where, inside a handle's picture,
// its hot spot and its value text lie. One table for the editor, which lays
// the handles out, and for the picture generator, which draws each handle's
// marker at its hot spot and leaves the value's rectangle clear.
// Plain numbers: the generator is built without the framework.
#pragma once

struct AurelHandleGeometry {
    long tag;
    const char* strip;
    long frames;
    long width, height;  // of one frame
    long cursorH, cursorV;       // the hot spot, inside the picture
    long trackStartH, trackStartV, trackEndH, trackEndV;  // relative to the graph
    long textLeft, textTop, textRight, textBottom;        // the value, inside the picture
};

inline constexpr AurelHandleGeometry kAurelHandles[] = {
    {0, "ReverbTime.png", 2, 129, 11, 3, 1, 36, 317, 316, 317, 89, 0, 125, 9},
    {4, "Diffusion.png", 2, 87, 10, 3, 7, 126, 122, 406, 122, 71, 0, 83, 9},
    {1, "InitialDelay.png", 2, 129, 11, 3, 1, 36, 331, 316, 331, 83, 0, 125, 9},
    {5, "HPF.png", 2, 44, 30, 3, 28, 36, 125, 126, 35, 4, 10, 40, 19},
    {6, "LPF.png", 2, 44, 30, 39, 28, 0, 90, 90, 0, 4, 10, 40, 19},
    {3, "RoomSize.png", 3, 91, 11, 3, 1, 36, 359, 316, 359, 75, 0, 87, 9},
    {7, "HiRatio.png", 3, 83, 10, 3, 7, 126, 94, 406, 94, 61, 0, 79, 9},
    {8, "LowRatio.png", 3, 95, 10, 3, 7, 126, 108, 406, 108, 73, 0, 91, 9},
    {2, "Decay.png", 2, 70, 11, 3, 1, 36, 345, 316, 345, 54, 0, 66, 9},
    {9, "LowFreq.png", 2, 76, 20, 0, 0, 319, 293, 409, 203, 30, 10, 66, 19},
};
