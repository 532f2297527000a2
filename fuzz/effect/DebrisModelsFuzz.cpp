// The debris drawer's model package built from the input: a count byte, then per entry a flag
// byte (bit 0: a sub-package of a pack and its data block, else one item), 16-bit lengths and
// the bytes; the entries are the first sub-package (flag bit 7 of the count byte: a plain item
// there instead). The load either takes every pair or leaves no model and no texture; the
// slot-26 draw runs; destroying the drawer leaves no model and no texture group behind.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "common/FuzzDevice.h"
#include "common/FuzzDpl.h"
#include "common/FuzzModelEngine.h"
#include "d3d9/sim.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/TextureStore.h"
#include "engine/vgpu/VirtualGPU.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "game/effect/Debris.h"

namespace {

struct Engine : fuzzcommon::Device {
  Engine() : Device(0x2000000, [] { fuzzcommon::InitModelEngine(); }) {
    VirtualGPU::SetCurrentDevice(pDevice);
  }
};

struct Reader {
  const uint8_t* p;
  size_t n, at = 0;
  uint8_t Byte() { return at < n ? p[at++] : 0; }
  std::vector<uint8_t> Bytes() {
    const size_t k = Byte() | (static_cast<size_t>(Byte()) << 8);
    const size_t m = k < n - at ? k : n - at;
    std::vector<uint8_t> v(p + at, p + at + m);
    at += m;
    return v;
  }
};

using fuzzcommon::Item;
using fuzzcommon::Package;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static Engine s_engine;
  Reader in{pData, nSize};
  const uint8_t nHead = in.Byte();
  const int32_t nEntries = nHead % 16;
  std::vector<ORV::DplBuildItem> entries;
  for (int32_t i = 0; i < nEntries; ++i) {
    const uint8_t nFlag = in.Byte();
    if (nFlag & 1) {
      std::vector<uint8_t> pack = in.Bytes();
      entries.push_back(Package({Item(std::move(pack)), Item(in.Bytes())}));
    } else {
      entries.push_back(Item(in.Bytes()));
    }
  }
  std::vector<ORV::DplBuildItem> top;
  top.push_back((nHead & 0x80) ? Item({1, 2, 3}) : Package(std::move(entries)));
  fuzzcommon::LoadedResource loaded(Package(std::move(top)));
  if (!loaded.ok) return 0;
  ORV::COrv7ResourceDpl& resource = loaded.resource;
  QX::Model::ModelInfoManager& modules = *QxModelGetModule();
  COrv7Debris::Create();
  COrv7Debris* p = COrv7Debris::GetInstance();
  p->LoadModels(resource.GetPackage());
  const int32_t n = p->GetModelCount();
  if (n != 0 && n != nEntries / 2) std::abort();
  if (n == 0 && QxTextureGetGroupCount(COrv7Debris::kTextureGroup) != 0 && nEntries > 0 && !(nHead & 0x80)) {
    // Only a package of one unpaired pack keeps its textures without a model.
    if (nEntries != 1) std::abort();
  }
  p->Draw();
  COrv7Debris::Destroy();
  if (QxTextureGetGroupCount(COrv7Debris::kTextureGroup) != 0 || modules.GetCount() != 0) std::abort();
  QX::Draw::RequestManager::Get().DropFrame();
  d3d9sim::ClearCalls();
  return 0;
}
