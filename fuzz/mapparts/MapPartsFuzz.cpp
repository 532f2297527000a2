// The map parts over outside bytes; every value the readers hand out is read back here.
//   0: eight 16-bit lengths cut the input into items; the first item's first byte picks the
//      layout (paired items, geometry package, prebuilt buffers) and the others become the
//      part list and the parts package's first item; then Load, one frame, a few queries and
//      Release.
//   1: an "MPR " block through SetData, its leaf tables, and both walks with queries taken from
//      the block's first bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/FuzzDpl.h"
#include "common/FuzzInput.h"
#include "d3d9/d3d9.h"
#include "engine/system/RenderContext.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/map/MPR.h"
#include "game/map/MapSet.h"
#include "game/map/parts/MapParts.h"
#include "game/map/parts/MapPartsState.h"
#include "game/map/parts/MapPartsTree.h"

namespace {

using fuzzinput::g_uSink;
using fuzzinput::Split;
using fuzzinput::Touch;
using fuzzinput::TouchBytes;

using fuzzcommon::Item;
using fuzzcommon::Package;

struct Loaded {
  explicit Loaded(const ORV::DplBuildItem& root) {
    ORV::DplBuiltPackage built;
    ORV::BuildDplPackage(root, built);
    if (r.SetupMemory(&built.header, built.blocks.data()) &&
        r.GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())) == 0)
      p = r.GetPackage();
  }
  ORV::COrv7ResourceDpl r;
  CDplPackage* p = nullptr;
};

void TouchParts(const COrv7MapParts& parts) {
  const MapPartsState& s = *parts.GetState();
  for (int32_t k = 0; k < parts.GetPartCount(); ++k) {
    const MapPartRecord& r = *parts.GetRecord(k);
    if (r.pSpheres) Touch(r.pSpheres, 4 * static_cast<size_t>(r.uInstances));
    g_uSink = g_uSink + r.uVertexOffset + static_cast<uint32_t>(r.nDrawKind + r.nDistanceClass);
  }
  if (s.pInstanceSource) TouchBytes(s.pInstanceSource, static_cast<size_t>(s.uInstanceSum));
  for (const auto& m : s.aMatrices) Touch(&m.row[0].x, 16);
  for (const MapPartVisibleEntry& e : s.aOutput) g_uSink = g_uSink + static_cast<uint32_t>(e.nIndex);
}

void FuzzLoad(const uint8_t* data, size_t size) {
  std::vector<std::vector<uint8_t>> it = Split(data, size, 8);
  const int32_t nLayout = it[0].empty() ? 0 : it[0][0] % 3;
  std::vector<ORV::DplBuildItem> list, first;
  if (nLayout == 0) {
    for (int i = 1; i < 8; ++i) list.push_back(Item(it[static_cast<size_t>(i)]));
  } else if (nLayout == 1) {
    for (int i = 1; i < 8; i += 2) list.push_back(Item(it[static_cast<size_t>(i)]));
    for (int i = 2; i < 8; i += 2) first.push_back(Item(it[static_cast<size_t>(i)]));
  } else {
    list = {Item(it[1]), Item(it[7])};
    for (int i = 2; i < 7; ++i) first.push_back(Item(it[static_cast<size_t>(i)]));
  }
  Loaded partList(Package(std::move(list)));
  Loaded firstItem(Package(std::move(first)));
  if (!partList.p) return;
  // One object for the whole run, as the map keeps it; each Load starts over.
  static COrv7MapParts parts;
  parts.GetState()->bRunInPlace = true;
  parts.GetState()->pBandSource = [](float*) { return 0; };
  if (!parts.Load(partList.p, nullptr, nullptr, 0, nLayout == 0 ? nullptr : firstItem.p, 0)) return;
  TouchParts(parts);
  parts.KickClipTasks();
  parts.BuildDrawLists();
  parts.ReleaseGpuBuffers();
  parts.CreateGpuBuffers();
  parts.FillGpuBuffers();
  TouchParts(parts);
  parts.Release();
}

void FuzzMpr(const uint8_t* data, size_t size) {
  ORV::CMPR mpr;
  g_uSink = g_uSink + static_cast<uint32_t>(ORV::CMPR::GetVersion(data, static_cast<uint32_t>(size)));
  if (!mpr.SetData(data, static_cast<uint32_t>(size))) return;
  TouchBytes(mpr.GetNodes(), mpr.GetNodeAreaBytes());
  for (uint32_t l = 0; l < mpr.GetLeafCount(); ++l) {
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    if (mpr.GetLeafPairs(l, &p, &n)) TouchBytes(p, 8 * static_cast<size_t>(n));
  }
  MapPartsTree::Nodes nodes{mpr.GetNodes(), mpr.GetLoadedVersion(), mpr.GetLeafCount()};
  MapPartsQueryList list{};
  float af[8];
  std::memcpy(af, data + 16, sizeof af);  // the first node bytes as coordinates
  list.aQuery[0] = MapPartsQuery{{af[0], af[1], af[2], af[3], 0, 0, 0}, 0};
  list.aQuery[1] = MapPartsQuery{{af[4], af[5], af[6], af[7], af[0], af[1], 0}, 1};
  list.aQuery[2] = MapPartsQuery{{0, 0, 0, 1e30f, 0, 0, 0}, 0};
  list.aQuery[3] = MapPartsQuery{{-1e30f, -1e30f, -1e30f, 1e30f, 1e30f, 1e30f, 0}, 1};
  list.nCount = 4;
  MapPartsResultBlock r{};
  MapPartsTree::RunQueries(nodes, list, &r);
  for (int32_t i = 0; i < r.nCount; ++i) {
    const uint8_t* p = nullptr;
    uint32_t n = 0;
    if (mpr.GetLeafPairs(static_cast<uint32_t>(r.anLeaf[i]), &p, &n)) TouchBytes(p, 8 * static_cast<size_t>(n));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> copy(data, data + size);  // the readers get exactly the item's bytes
#if ORV_FUZZ_PARTS == 0
  static const bool s_bReady = [] {
    // Kept for the whole run.
    static IDirect3D9* pD3D = Direct3DCreate9(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = pp.BackBufferHeight = 16;
    pp.Windowed = TRUE;
    static IDirect3DDevice9* pDevice = nullptr;
    pD3D->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &pp, &pDevice);
    QX::System::DeviceState::Get().Init();
    QX::System::DeviceState::Get().SetDevice(pDevice);
    COrv7MapSet::Create();
    return true;
  }();
  (void)s_bReady;
  FuzzLoad(copy.data(), copy.size());
#else
  FuzzMpr(copy.data(), copy.size());
#endif
  return 0;
}
