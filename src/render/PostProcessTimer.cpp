/*
 * Sets a timer's duration, replacing zero, negative or NaN with a tiny positive one.
 */
#include "render/PostProcessTimer.h"

namespace {
constexpr float kMinDuration = 1e-8f;
}  // namespace

COrv7PostProcessTimer::COrv7PostProcessTimer(float fDuration)
    : m_fDuration(fDuration > 0.0f ? fDuration : kMinDuration) {}
