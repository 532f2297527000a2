// The terrain and sky readers over outside bytes; every value they hand out is read back here.
//   0: terrain items (height index table, height blocks, tile index table, tile words, a texture
//      pack, the map-area grid, the camera position) through LoadFromPackage and one Draw;
//   1: the sky record through Load, PrepareFrame and the dome's vertices.
// Input 0 starts with seven 16-bit lengths that cut the rest into the items.
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "common/FuzzInput.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/OldSkySphere.h"
#include "render/RenderTexturePool.h"

namespace {

using fuzzinput::g_fSink;
using fuzzinput::g_uSink;
using fuzzinput::Split;
using fuzzinput::Touch;
using fuzzinput::TouchBytes;

// A leaf item that takes over the bytes given.
ORV::DplBuildItem Data(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem i;
  i.data = std::move(bytes);
  return i;
}
// An item that holds other items; without an argument it is an empty package.
ORV::DplBuildItem Package(std::vector<ORV::DplBuildItem> children = {}) {
  ORV::DplBuildItem i;
  i.bPackage = true;
  i.children = std::move(children);
  return i;
}

// Texel storage by texture id, kept between callbacks and between inputs.
std::map<uint32_t, std::vector<float>> g_texels;
// Side length by texture id, noted when a texture is created and needed when it is locked.
std::map<uint32_t, uint32_t> g_side;

// The drawing calls the map mesh makes, replaced by ones that read all they are given. State
// shared between them lives in the two maps above.
const SMapMeshOps kOps{
    [](void* p, uint32_t n, void* d, uint32_t nd, bool) {
      TouchBytes(p, n);
      if (d) TouchBytes(d, nd);
    },
    [](uint32_t) -> int32_t { return 1; },
    [](uint32_t id, uint32_t w, uint32_t, uint32_t) { g_side[id] = w; },
    [](uint32_t id, uint32_t* pPitch) -> void* {
      // An id that was never created, or has side 0, gets null and no storage; count() keeps the
      // lookup from adding an entry.
      const uint32_t s = g_side.count(id) ? g_side[id] : 0;
      if (s == 0) return nullptr;
      std::vector<float>& v = g_texels[id];
      // Square and zeroed on each lock: side 64 gives 4096 floats and a pitch of 256 bytes. The
      // unlock callback then reads the whole block back.
      v.assign(static_cast<size_t>(s) * s, 0.0f);
      *pPitch = s * 4;
      return v.data();
    },
    [](uint32_t id) { Touch(g_texels[id].data(), g_texels[id].size()); },
    [](const void* p, uint32_t n, uint32_t id) {
      TouchBytes(p, n);
      g_uSink = g_uSink + id;
    },
    [](uint32_t) {},
    [](uint32_t) {},
    [](uint32_t id, const float* pos, uint32_t f) {
      Touch(pos, 4);
      g_uSink = g_uSink + id + f;
    }};

void FuzzTerrain(const uint8_t* data, size_t size) {
  const std::vector<std::vector<uint8_t>> it = Split(data, size, 7);
  // The positions in this list are the item indexes within the package, so slots without input
  // still need an empty item to keep the later ones in place.
  std::vector<ORV::DplBuildItem> main(21, Data({}));
  main[4] = Data(it[0]);
  main[5] = Data(it[1]);
  main[8] = Data(it[2]);
  main[9] = Data(it[3]);
  // The texture pack lies two packages deep, beside a one-byte item.
  main[16] = Package({Package({Data(it[4]), Data({1})})});
  main[18] = Data(it[5]);
  main[19] = Package({Data({1, 2, 3, 4})});
  // Declared before r, so it is destroyed after it and the header and blocks passed to SetupMemory
  // outlive the resource.
  ORV::DplBuiltPackage built;
  ORV::BuildDplPackage(Package({Package(main)}), built);
  ORV::COrv7ResourceDpl r;
  if (!r.SetupMemory(&built.header, built.blocks.data())) return;
  if (r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) != 0) return;
  COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
  float cam[3] = {};
  // Copies at most 12 bytes and leaves the rest zero: 8 bytes set x and y, and z stays 0.
  if (!it[6].empty()) std::memcpy(cam, it[6].data(), it[6].size() < sizeof(cam) ? it[6].size() : sizeof(cam));
  // The camera set is a shared instance that keeps its values, so the position is written for
  // every input before the mesh is loaded and drawn.
  cams.m_vCameraPosition = {cam[0], cam[1], cam[2], 1.0f};
  auto* pMesh = new COrv7MapMesh();
  pMesh->LoadFromPackage(r.GetPackage());
  for (uint32_t g = 0; g < 256; ++g) {
    // Each height block handed out must hold 4225 readable floats; null blocks are skipped.
    if (const float* h = pMesh->GetHeightBlock(g)) Touch(h, 4225);
    // A negative row means no tiles for this index, and the inner loop's condition then skips its
    // groups.
    const int32_t row = pMesh->GetTileRow(g);
    for (uint32_t p = 0; p < 16 && row >= 0; ++p)
      if (const SMapInstanceGroup* grp = pMesh->GetGroup(static_cast<uint32_t>(row), p))
        g_uSink = g_uSink + grp->uCount + grp->uOffset;
  }
  pMesh->Draw(nullptr);
  // The visible list is read only after Draw.
  for (uint32_t i = 0; i < pMesh->GetVisibleCount(); ++i) {
    const SMapVisibleBlock& v = pMesh->GetVisibleBlocks()[i];
    g_fSink = g_fSink + v.fCentreX + v.fCentreZ + v.fDistance;
    g_uSink = g_uSink + v.uShaderId + v.uTextureId + v.uBlockWord;
  }
  pMesh->Release();
  delete pMesh;
}

void FuzzSky(const uint8_t* data, size_t size) {
  ORV::DplBuiltPackage built;
  // The input becomes item 1, behind an empty package as item 0.
  ORV::BuildDplPackage(Package({Package(), Data(std::vector<uint8_t>(data, data + size))}), built);
  ORV::COrv7ResourceDpl r;
  if (!r.SetupMemory(&built.header, built.blocks.data())) return;
  if (r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) != 0) return;
  COrv7OldSkySphere sky;
  // The record is read and frames are prepared only if Load accepts it; Release runs either way.
  if (sky.Load(r.GetPackage())) {
    TouchBytes(r.GetPackage()->GetItemData(1), r.GetPackage()->GetItemSize(1));
    COrv7CameraSet& cams = COrv7CameraSet::GetInstance();
    // Three heights, with the heading derived from each: 0, 0.5 and 30. Both are set before
    // PrepareFrame, and the vertices are filled after it.
    for (float y : {0.0f, 500.0f, 30000.0f}) {
      cams.m_vCameraPosition.y = y;
      cams.m_fHeading = y * 0.001f;
      sky.PrepareFrame();
      // Static, which keeps 897 * 8 = 7176 floats off the stack; each pass overwrites them.
      static float s_vertices[897 * 8];
      sky.FillVertices(s_vertices, 1.0f);
      Touch(s_vertices, 897 * 8);
    }
    g_fSink = g_fSink + sky.GetAltitudeThreshold(0) + sky.GetAltitudeThreshold(1);
  }
  sky.Release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A static initialiser runs once per process, so the map set and the callbacks are in place
  // before the first input and are not set up again.
  static const bool s_init = [] {
    COrv7MapSet::Create();
    SetMapMeshOps(&kOps);
    return true;
  }();
  (void)s_init;
#if ORV_FUZZ_TERRAIN == 0
  // The reader is chosen at compile time; an undefined macro counts as 0 in #if and so builds the
  // terrain variant.
  FuzzTerrain(data, size);
#else
  FuzzSky(data, size);
#endif
  return 0;
}
