// Axis-aligned boxes in minimum/maximum form and their overlap test.
#pragma once

namespace physics {

struct AxisBox {
    float min[3];
    float max[3];
};

// True when, on each axis, each box's minimum lies strictly below the other's maximum; boxes that
// only touch do not overlap.
inline bool BoxesOverlap(const AxisBox& a, const AxisBox& b) {
    for (int i = 0; i < 3; ++i)
        if (!(a.min[i] < b.max[i] && b.min[i] < a.max[i])) return false;
    return true;
}

}  // namespace physics
