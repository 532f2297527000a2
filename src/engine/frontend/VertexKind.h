// Qxd10 vertex kinds: the element set of a vertex stream, its stored size, the split of a
// skinned stream into a skinning stream of 16-byte rows and a packed static stream, and the
// conversion from the stored stream.
#pragma once
#include <cstdint>

namespace QX::Model {

using VertexKind = uint16_t;

// Kind of a stored format byte (0x80-0xFF; every other byte gives 0 as well).
VertexKind VertexKindFromFormat(uint8_t nFormat);
// Bytes of one stored vertex: kinds 0-25 and 64-79, 0 for the others.
uint16_t VertexKindStoredSize(VertexKind nKind);
// Skinning-stream vertex size and the skinning bytes before the weight row (kinds 64-79, else 0).
uint16_t VertexKindSkinningSize(VertexKind nKind);
uint16_t VertexKindSkinningBytes(VertexKind nKind);
// Static-stream vertex size of a skinned kind (64-79), else 0.
uint16_t VertexKindStaticSize(VertexKind nKind);
inline bool IsSkinnedVertexKind(VertexKind nKind) { return nKind >= 64 && nKind <= 79; }

// Writes count vertices of the runtime layout from the stored stream: a rigid kind (0-15) to
// out unchanged; a skinned kind (64-79) as its skinning stream to skinningOut and its static
// stream to out, bone index 255 replaced by the low byte of defaultBone. Other kinds write
// nothing. The buffers must hold count vertices of their sizes.
void ConvertVertexStream(VertexKind nKind, uint32_t nCount, void* pOut, void* pSkinningOut, const void* pSource,
                         uint32_t nDefaultBone);

}  // namespace QX::Model
