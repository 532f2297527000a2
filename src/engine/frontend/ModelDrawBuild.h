// The mesh draw builders the model draw walks hand their submeshes to (model draw files only).
#pragma once
#include <cstddef>
#include <cstdint>

class IDirect3DVertexBuffer9;

namespace QX::Model {

struct ModelDrawRecord;
struct Qxd20DrawState;
struct Qxd20SubmeshRecord;

// Group flags of a Qxd20 group record.
constexpr uint16_t kGroupHidden = 0x0001;
constexpr uint16_t kGroupSkinned = 0x0004;
constexpr uint16_t kGroupBoneAttached = 0x0008;
constexpr uint16_t kGroupNeverCulled = 0x0010;
constexpr uint16_t kGroupDepthAtSetUp = 0x0020;

constexpr uint32_t kNoSkinnedOutput = 0xFFFFFFFFu;

// One skin cursor as a walk keeps it: mode (0 allocate, 1 record, 2 replay, 3 recorded), base
// offset and buffer half.
struct SkinCursor {
  uint32_t nMode;
  uint32_t nBase;
  uint32_t nHalf;
};

// What the skin builders of one walk share.
struct SkinWalk {
  const Qxd20DrawState* pState;
  const uint8_t* pBlockEnd;        // end of the model's header block (material chains)
  const uint8_t* pSkinSource;      // the skin-source section
  uint32_t nSkinBytes;
  IDirect3DVertexBuffer9** ppSkinned;  // the model's skinned-output buffer
  const float* pPositions;         // palette entry 0 = first bone
  const float* pDirections;
  uint16_t nFirst, nLast;
  uint32_t bReused;                // this frame's palette was reused
  uint32_t nPass;
  SkinCursor cursor;
  SkinCursor second;               // shared walk only
  uint32_t nTotal;                 // running total of skinned-output bytes
  // Morph walks: targets' skin-source pointers of the current submesh and the weights.
  uint32_t nTargets;
  const uint8_t* apTarget[8];
  const float* pWeights;           // nTargets + 1 floats, base first; null: base 1, targets 0
};

void BuildRigid(const Qxd20DrawState& state, Qxd20SubmeshRecord* sm, uint32_t nPass, ModelDrawRecord& rec,
                const uint8_t* pBlockEnd);
void BuildSkin(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec);
void BuildSharedSkin(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec);
// bSkinned: the skin-and-morph builder (with the palette), else the rigid morph builder. False
// when nothing was drawn for lack of output room (the target positions then stay).
bool BuildMorph(SkinWalk& w, Qxd20SubmeshRecord* sm, ModelDrawRecord& rec, bool bSkinned);
// A submesh not drawn in replay: its room still counts, unless the recording took none.
void ReserveSkinnedRoom(SkinWalk& w, Qxd20SubmeshRecord* sm);

}  // namespace QX::Model
