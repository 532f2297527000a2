/*
 * Keeps the tuning table in memory and gives typed access to its words. SetDefaults fills all the
 * records and LoadRecords lays resource bytes over them; the accessors then turn an actor type
 * into a record and a word number into one 32-bit cell, read as float, signed or unsigned. Callers
 * of GetBreakupParams share one instance, so a write through it is seen by all of them.
 */
#include "physics/debris/BreakupParams.h"

namespace {
// Defaults of words 0..46; the words after them are 0. Word 46 is an integer.
constexpr float kDefaults[47] = {
    0, 0, 0, 2, 0, 2, 0, 2,         // 0..7
    50, 10, 90, 5, 90, 5, 0.9f, 1,  // 8..15
    0, 30, 5, 0.7f, 30, 5, 0.7f, 9.8f,  // 16..23
    5, 1, 10, 0,                    // 24..27
    1, 1, 1, 0.95f, 1, 1, 1, 0.95f,     // 28..35
    1, 1, 1, 0.95f, 1, 1, 1, 0.95f,     // 36..43
    1, 0, 0,                        // 44..46
};
}  // namespace

void BreakupParams::SetDefaults() {
    for (auto& record : m_aWords) {
        for (int32_t w = 0; w < kWords; ++w) record[w].f = w < 47 ? kDefaults[w] : 0.0f;
        // Set after the loop, which leaves this integer word at 0, so that the divisor starts at
        // 1.
        record[kChanceDivisor].n = 1;
    }
    breakBlastStrength = 50.0f;
    breakBlastRadius = 1.0f;
    breakBlastDuration = 1.0f;
}

int32_t BreakupParams::LoadRecords(const void* pData, size_t nSize) {
    if (!pData) return 0;
    const auto* p = static_cast<const uint8_t*>(pData);
    int32_t n = 0;
    // With 600 bytes the loop takes the records at 0 and 252 and stops, since a third would need
    // 756 bytes; the other five keep what they held.
    for (; n < kRecords && static_cast<size_t>(n + 1) * kRecordBytes <= nSize; ++n) {
        const uint8_t* r = p + static_cast<size_t>(n) * kRecordBytes;
        for (int32_t w = 0; w < kWords; ++w) {
            const uint8_t* b = r + w * 4;
            // Joining the bytes by shifts makes the result independent of the host's byte order
            // and of the alignment of pData.
            m_aWords[n][w].u = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                               static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
        }
    }
    return n;
}

float BreakupParams::Float(uint32_t uType, int32_t nWord) const {
    return nWord >= 0 && nWord < kWords ? m_aWords[RecordOf(uType)][nWord].f : 0.0f;
}
int32_t BreakupParams::Int(uint32_t uType, int32_t nWord) const {
    return nWord >= 0 && nWord < kWords ? m_aWords[RecordOf(uType)][nWord].n : 0;
}
uint32_t BreakupParams::Raw(uint32_t uType, int32_t nWord) const {
    return nWord >= 0 && nWord < kWords ? m_aWords[RecordOf(uType)][nWord].u : 0u;
}
void BreakupParams::SetFloat(uint32_t uType, int32_t nWord, float f) {
    // A word out of range is dropped, but a type above 6 still writes, into record 0.
    if (nWord >= 0 && nWord < kWords) m_aWords[RecordOf(uType)][nWord].f = f;
}
void BreakupParams::SetInt(uint32_t uType, int32_t nWord, int32_t n) {
    if (nWord >= 0 && nWord < kWords) m_aWords[RecordOf(uType)][nWord].n = n;
}

const float* BreakupParams::GetRow(uint32_t uType, int32_t n) const {
    if (n < 0 || n > 3) n = 0;
    // Row 2 starts at word 36. The pointer refers to the live table, so later writes show through
    // it.
    return &m_aWords[RecordOf(uType)][kRow0 + 4 * n].f;
}

int32_t BreakupParams::RowOfPartKind(int32_t nKind) {
    switch (nKind) {
        case 237: case 238: case 244: return 1;
        case 243: case 245: case 246: return 2;
        default: return 0;
    }
}

BreakupParams& GetBreakupParams() {
    static BreakupParams s_params;
    return s_params;
}
