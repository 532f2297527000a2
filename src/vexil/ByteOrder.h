// In-place conversion of big-endian movie images to the machine's (little-endian) byte order:
// the header first, then chunk by chunk, reversing exactly the multi-byte fields of each tag.
#pragma once
#include <cstdint>

namespace vexil {

struct ChunkIterator;

// Checks the header (converting it when it is big-endian, which sets bSwapped) and answers a
// header code: 0 valid, 1 magic, 2 older, 3 newer, 5 flags low bits, 6 flags bits 8-15, 7 an
// image shorter than the header.
int PrepareMovieImage(ChunkIterator& it);
// Moves to the next chunk, converts it and returns its tag; End when the list has ended, the
// next chunk does not lie inside the image, its fields would reach past it, or its tag is unknown.
uint32_t SwapNextChunk(ChunkIterator& it);
// The whole conversion after a header code of 0: every chunk until SwapNextChunk gives End.
void SwapMovieChunks(ChunkIterator& it);

}  // namespace vexil
