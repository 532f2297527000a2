// Segment scrambling of packed package streams: each payload byte i is XORed
// with byte i mod 8 of an 8-byte key chosen by the package's key index. This is
// obfuscation, not protection.
#pragma once
#include <cstdint>

namespace ORV {

// Builds the key of a key index (its low 8 bits count; 0 to 255).
void BuildSegmentKey(int32_t nKeyIndex, uint8_t abKey[8]);

// XORs uSize bytes in place with the key, starting at key byte uKeyOffset mod 8.
// Applying it twice restores the data.
void ScrambleXor(void* pData, uint32_t uSize, const uint8_t abKey[8], uint32_t uKeyOffset);

}  // namespace ORV
