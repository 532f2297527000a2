/*
 * Keeps one process-wide mode byte that any thread can set or read atomically.
 */
#include "engine/frontend/QxShaderPack.h"

#include <atomic>

namespace {
std::atomic<uint8_t> g_bFrontEnd{0};
}  // namespace

void QxSystemSetFrontEndMode(uint8_t bFlag) { g_bFrontEnd = bFlag; }
uint8_t QxSystemGetFrontEndMode() { return g_bFrontEnd; }
