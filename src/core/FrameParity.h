// The frame parity bit: 0, 1, 0, 1... toggled once per rendered frame by the main loop. Per-frame
// data kept in two halves (the layered draw callback's lists) fill the half it names. Atomic:
// the Init worker reads it while the main loop toggles it.
#pragma once
#include <atomic>
#include <cstdint>

extern std::atomic<int32_t> g_nFrameParity;
