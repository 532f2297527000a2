// A tree manager over a map set's tree record and a terrain of three height blocks, with the
// engine's model and texture calls recorded; and the render fixture that shows the terrain's cells.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../MapTestPackages.h"
#include "../TerrainTestPackages.h"
#include "TreeBlockWriter.h"
#include "d3d9/sim.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/TestHost.h"
#include "engine/vgpu/CommandBuffer.h"
#include "engine/vgpu/VirtualGPU.h"
#include "game/map/MapMesh.h"
#include "game/map/MapSet.h"
#include "game/map/trees/TreeManager.h"
#include "render/RenderTexturePool.h"

namespace treemanagertest {

using namespace treetest;

// The arguments that the recording operations receive, in call order. Those operations are lambdas
// without captures, so they have no place of their own to keep state.
struct Calls {
  std::vector<uint32_t> models, released, groups, textures;
};
inline Calls& C() {
  static Calls s;
  return s;
}
// Operations not listed here are left empty; a test that draws models copies this table and fills
// them in. Registering a model reports 1 only when the flags are 5, so a manager that passes other
// flags fails the m_abModel check.
const STreeManagerOps kRecording{
    [](void*, uint32_t uSize, void*, uint32_t) { C().textures.push_back(uSize); },
    [](const void*, uint32_t, uint32_t uId, uint32_t uFlags) -> int32_t {
      C().models.push_back(uId);
      return uFlags == 5;
    },
    [](uint32_t uId) { C().released.push_back(uId); }, [](uint32_t g) { C().groups.push_back(g); }};

// A model item of 48 bytes with bounds (b0..b3) at byte 32.
inline std::vector<uint8_t> Model(float b1, float b3) {
  std::vector<uint8_t> v(48, 0);
  // The bounds b0..b3 take four bytes each from byte 32, so b1 lies at 36 and b3 at 44; b0 and b2
  // stay 0.
  PutF32(v, 36, b1);
  PutF32(v, 44, b3);
  return v;
}

// Packs block, row and column into separate decimal digits, so a wrong index shows in the value:
// H(2, 17, 5) is 21705. Rows and columns must stay below 100.
inline float H(uint32_t b, uint32_t r, uint32_t c) { return static_cast<float>(b * 10000 + r * 100 + c); }

class TreeManagerTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_pHost = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    VirtualGPU::SetCurrentDevice(QxSystemGetDevice());
    // The record is static and outlives each test, so what an earlier test left must be dropped
    // here.
    C() = Calls();
    SetTreeManagerOps(&kRecording);
    COrv7MapSet::Destroy();
    std::vector<uint32_t> rec = TreeRecord(1, 1);
    rec[71] = Bits(500.0f);
    rec[72] = Bits(500.0f);
    COrv7MapSet::Create()->SetTreeRecord(rec.data(), 0);
    m_heights = terraintest::Heights(3, 0.0f, H);
    m_index.assign(256, 1);
    // The mesh is given pointers into the fixture's own vectors; TearDown clears them again.
    m_mesh.m_pHeightBytes = m_heights.data();
    m_mesh.m_uBlockCount = 3;
    m_mesh.m_pHeightIndex = m_index.data();
    m_trees = std::make_unique<COrv7TreeManager>();
    m_trees->SetTerrain(&m_mesh);
    // The camera set is shared by all tests. With zeroed planes every signed distance is 0, which
    // puts no sphere outside.
    std::memset(COrv7CameraSet::GetInstance().m_aafFrustum, 0, sizeof(COrv7CameraSet::GetInstance().m_aafFrustum));
  }
  void TearDown() override {
    // The manager goes first, while the mesh, the operations, the map set and the device it was
    // given still exist.
    m_trees.reset();
    m_mesh.m_pHeightBytes = nullptr;
    m_mesh.m_pHeightIndex = nullptr;
    SetTreeManagerOps(nullptr);
    COrv7MapSet::Destroy();
    VirtualGPU::SetCurrentDevice(nullptr);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_pHost;
  }
  // The fields follow the manager's source numbers 0 to 3, not the order of the package items:
  // type goes to item 12, a to 11, b to 17 and free to 23. An empty vector leaves its item without
  // data.
  struct Blocks {
    std::vector<uint8_t> type, a, b, free;
  };
  // Main items 11, 12, 17, 23 are the blocks; models of the given kinds.
  void Build(const Blocks& b, std::vector<int> kinds = {0, 1}) {
    std::vector<ORV::DplBuildItem> main(24, maptest::Data({}));
    if (!b.a.empty()) main[11] = maptest::Data(b.a);
    if (!b.type.empty()) main[12] = maptest::Data(b.type);
    if (!b.b.empty()) main[17] = maptest::Data(b.b);
    if (!b.free.empty()) main[23] = maptest::Data(b.free);
    std::vector<ORV::DplBuildItem> models(4, maptest::Data({})), textures(4, maptest::Package());
    for (int k : kinds) {
      // b1 grows with the kind while b3 stays 3, so kinds 0, 1 and 2 have 3, 3 and 4 as the larger
      // of the two.
      models[k] = maptest::Data(Model(2.0f + k, 3.0f));
      textures[k] = maptest::Package({maptest::Data({1, 2, 3}), maptest::Data({4})});
    }
    std::vector<ORV::DplBuildItem> top(14, maptest::Data({}));
    top[0] = maptest::Package(main);
    top[12] = maptest::Package(models);
    top[13] = maptest::Package(textures);
    // This destroys the package held before, so a test that builds twice releases the manager in
    // between.
    m_held = std::make_unique<terraintest::Held>(maptest::Package(top));
  }

  enginetest::TestHost* m_pHost = nullptr;
  std::vector<uint8_t> m_heights, m_index;
  COrv7MapMesh m_mesh;
  std::unique_ptr<terraintest::Held> m_held;
  std::unique_ptr<COrv7TreeManager> m_trees;
};

// Sprite passes and near trees over a loaded manager; the terrain lists the given cells as
// visible.
class TreeRenderTest : public TreeManagerTest {
protected:
  // Camera 1 ends nearer than any sprite distance here, so the block culling keeps the set as
  // the tests leave it.
  void SetUp() override {
    TreeManagerTest::SetUp();
    m_savedCameras = COrv7CameraSet::GetInstance();
    COrv7CameraSet::GetInstance().m_afFar[1] = 0.5f;
  }
  void TearDown() override {
    COrv7CameraSet& cameras = COrv7CameraSet::GetInstance();
    cameras = m_savedCameras;
    // This pointer refers to a matrix inside the set itself, so it is aimed at the shared set
    // again after the whole object is assigned.
    cameras.m_pViewProjection = &cameras.m_mtxViewProjection;
    TreeManagerTest::TearDown();
  }
  COrv7CameraSet m_savedCameras;
  // Places cell n at x = n * 8192, so cell 3 starts at 24576. The count must fit m_aVisible, which
  // is not checked.
  void Show(const std::vector<uint32_t>& cells) {
    m_mesh.m_uVisible = static_cast<uint32_t>(cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
      m_mesh.m_aVisible[i] = {static_cast<float>(cells[i]) * 8192.0f, 0.0f, 0.0f, 0, 0, cells[i]};
  }
  std::vector<std::string> Replay(VirtualGPU::CD3DCommandBuffer* p) {
    IDirect3DDevice9* pDevice = QxSystemGetDevice();
    pDevice->BeginScene();
    // Cleared after BeginScene, so the list starts with what the command buffer itself executes.
    d3d9sim::ClearCalls();
    p->m_pBuffer->Execute(pDevice);
    pDevice->EndScene();
    return d3d9sim::Calls();
  }
  static size_t Count(const std::vector<std::string>& calls, const std::string& prefix) {
    size_t n = 0;
    // Matches the start of the text only, so a prefix that ends in a number also counts longer
    // numbers.
    for (const std::string& c : calls) n += c.rfind(prefix, 0) == 0;
    return n;
  }
};

}  // namespace treemanagertest
