// The model front end: relocation of model blocks (checked, reference counted, undone exactly),
// bad blocks refused untouched, texture replacement, the cursor, flag masks, material
// preparation with snapshots, the mesh filter and the draw calls over a recording model info.
#include <gtest/gtest.h>

#include <functional>

#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/Qxd20Builder.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/Qxd20Records.h"

namespace {

using namespace QX::Model;
using modeltest::ModelTest;
using qxd20test::Put32;

// Views the front of the block in place, so the tests read the counters and the cursor that the
// calls write. The pointer holds only while the vector keeps its storage.
Qxd20ModelHeader* Header(qxd20test::Built& b) { return reinterpret_cast<Qxd20ModelHeader*>(b.bytes.data()); }

// Two materials on three meshes, two groups of items; textures 0x10000200 and 0x20000003.
qxd20test::Model TwoMaterials() {
  // Material 0 serves meshes 0 and 2, material 1 serves mesh 1. Items 0 to 3 name meshes 0, 1, 2,
  // 1, and the groups start at items 0 and 2. Both materials use texture 0x10000200, so a
  // replacement has two places to reach.
  qxd20test::Model m;
  qxd20test::Material a;
  a.textures = {0x10000200, 0x20000003};
  a.params = {{"MATERIAL_TINT", {1, 1, 1, 1}}, {"", std::vector<float>(16, 0.0f)}};
  qxd20test::Material b;
  b.nShaderId = 0x10000000;
  b.textures = {0x10000200};
  b.params = {{"MATERIAL_GLOW", {2, 2, 2, 2}}};
  m.materials = {a, b};
  m.meshMaterial = {0, 1, 0};
  m.itemMesh = {0, 1, 2, 1};
  m.groupFirstItem = {0, 2};
  return m;
}

TEST_F(ModelTest, RelocationIsCountedAndTheLastUnrelocationRestoresTheOffsets) {
  MakeTexture(0x10000200);
  MakeTexture(0x20000003);
  const int32_t nRefs = Refs(0x10000200);
  qxd20test::Built b = qxd20test::Build(TwoMaterials());
  const std::vector<uint8_t> original = b.bytes;
  const size_t n = b.bytes.size();
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), n, 1), 1);
  EXPECT_EQ(Header(b)->nRelocationCount, 1u);
  EXPECT_EQ(Header(b)->nRelocated, 1u);
  // One snapshot of 2832 bytes for each of the three meshes, although two of them share a
  // material.
  EXPECT_EQ(QxModelComputeSnapshotSize(b.bytes.data()), 3u * 2832u);
  EXPECT_EQ(Refs(0x10000200), nRefs);  // bound, but the model holds no reference
  Qxd20Material* m0 = QxModelGetMesh(b.bytes.data(), 0);
  ASSERT_EQ(reinterpret_cast<uint8_t*>(m0), b.bytes.data() + b.materialAt[0]);
  EXPECT_EQ(QxModelGetMesh(b.bytes.data(), 2), m0);
  EXPECT_EQ(QxModelGetMesh(b.bytes.data(), 3), nullptr);
  EXPECT_EQ(QxModelGetTextureCount(m0), 2u);
  EXPECT_EQ(BoundTexture(QxModelGetTexture(m0, 1)), QxTextureGetContext(0x20000003));
  EXPECT_EQ(QxModelGetTexture(m0, 2), nullptr);
  // Lookups take the bytes left from their own start to the block's end. The first parameter
  // record lies 80 bytes into the material, 32 for the material and 2 x 24 for its textures, hence
  // nLeft - 80.
  const size_t nLeft = n - b.materialAt[0];
  QxShaderMaterialParameter* p0 = QxModelGetFirstMaterialParam(m0, nLeft);
  ASSERT_NE(p0, nullptr);
  EXPECT_STREQ(MaterialParameterName(p0, nLeft - 80), "MATERIAL_TINT");
  EXPECT_EQ(QxModelGetMaterialParam(m0, nLeft, 1), QxModelGetNextMaterialParam(p0, nLeft - 80));
  EXPECT_EQ(QxModelGetMaterialParam(m0, nLeft, 2), nullptr);

  const std::vector<uint8_t> once = b.bytes;
  // A second holder only raises the count. The first unrelocation lowers it again and must change
  // nothing else, since the other holder still uses the block.
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), n, 1), 1);
  EXPECT_EQ(Header(b)->nRelocationCount, 2u);
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), n), 1);
  EXPECT_EQ(Header(b)->nRelocationCount, 1u);
  EXPECT_EQ(b.bytes, once);  // still relocated, nothing moved
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), n), 1);
  // Everything as loaded but the stored snapshot size.
  std::vector<uint8_t> restored = b.bytes;
  // Offset 40 holds the snapshot size that relocation stores and unrelocation keeps; clearing it
  // lets the rest be compared with the loaded bytes.
  Put32(restored, 40, 0);
  EXPECT_EQ(restored, original);
  EXPECT_EQ(Refs(0x10000200), nRefs);
  // Not relocated any more: nothing to undo.
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), n), 0);
}

TEST_F(ModelTest, UnboundRelocationNotesAReferenceThatBindsNothing) {
  MakeTexture(0x10000200);
  qxd20test::Built b = qxd20test::Build(TwoMaterials());
  // With 0 as the last argument, a reference that binds nothing makes the result 0, yet the block
  // is relocated and must still be unrelocated. A refused block also gives 0 but is not written
  // to, so nRelocated tells the two apart.
  EXPECT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 0), 0);  // 0x20000003 is missing
  EXPECT_EQ(Header(b)->nRelocated, 1u);
  Qxd20Material* m0 = QxModelGetMesh(b.bytes.data(), 0);
  EXPECT_TRUE(QxModelGetTexture(m0, 0)->nFlags & kQxd20Bound);
  EXPECT_FALSE(QxModelGetTexture(m0, 1)->nFlags & kQxd20Bound);
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), b.bytes.size()), 1);
}

TEST_F(ModelTest, TheRenderTextureKeepsItsTrackerAndReferenceWhileRelocated) {
  MakeTexture(kLostAwareTextureId);
  const int32_t nRefs = Refs(kLostAwareTextureId);
  qxd20test::Model m;
  m.materials[0].textures = {kLostAwareTextureId};
  qxd20test::Built b = qxd20test::Build(m);
  const uint32_t nTrackers = GetLostAwareTextureCount();
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  EXPECT_EQ(GetLostAwareTextureCount(), nTrackers + 1);
  // An ordinary texture's count is unchanged after relocation; this one is held by its tracked
  // reference, one count for as long as the block stays relocated.
  EXPECT_EQ(Refs(kLostAwareTextureId), nRefs + 1);
  ASSERT_EQ(QxModelUnrelocate(b.bytes.data(), b.bytes.size()), 1);
  EXPECT_EQ(GetLostAwareTextureCount(), nTrackers);
  EXPECT_EQ(Refs(kLostAwareTextureId), nRefs);
}

TEST_F(ModelTest, BadBlocksAreRefusedUntouched) {
  const qxd20test::Built good = qxd20test::Build(TwoMaterials());
  const uint32_t m0 = good.materialAt[0], m1 = good.materialAt[1];
  const uint32_t r0 = m0 + 32 + 2 * 24;  // first parameter record of material 0
  const uint32_t nSize = static_cast<uint32_t>(good.bytes.size());
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    size_t nCut = 0;
  };
  // The header takes 48 bytes, then come the mesh table of 3 x 16 bytes at 48, the item table of 4
  // x 16 at 96 and the group table at 160. The two cases that name a missing mesh or item are off
  // by one: meshes end at 2 and items at 3, so 3 and 4 are the first bad numbers.
  const Case cases[] = {
      {"no magic", [](auto& v) { v[0] = 'X'; }},
      {"mesh table past the end", [&](auto& v) { Put32(v, 12, nSize - 8); }},
      {"item table on the header", [](auto& v) { Put32(v, 16, 40); }},
      {"unaligned group table", [](auto& v) { Put32(v, 20, 50); }},
      {"material past the end", [&](auto& v) { Put32(v, 48, nSize); }},
      {"material over the mesh table", [](auto& v) { Put32(v, 48, 48); }},
      {"material inside another", [&](auto& v) { Put32(v, 48 + 16, m0 + 8); }},
      {"texture count past the end", [&](auto& v) { qxd20test::Put16(v, m1 + 10, 0x4000); }},
      {"chain moving back", [&](auto& v) { Put32(v, r0, 8); }},
      {"chain looping on itself", [&](auto& v) { Put32(v, r0, 0xFFFFFFF0u); }},
      {"chain leaving the block", [&](auto& v) { Put32(v, r0, nSize); }},
      {"name before its record", [&](auto& v) { Put32(v, r0 + 4, 4); }},
      {"name past the end", [&](auto& v) { Put32(v, r0 + 4, nSize); }},
      {"unterminated name", [&](auto& v) { v.back() = 'x'; v[v.size() - 2] = 'x'; v[v.size() - 3] = 'x'; v[v.size() - 4] = 'x'; }},
      {"item naming a missing mesh", [&](auto& v) { qxd20test::Put16(v, 48 + 3 * 16 + 2, 3); }},
      {"group naming a missing item", [&](auto& v) { qxd20test::Put16(v, 48 + 3 * 16 + 4 * 16 + 2, 4); }},
      {"cut inside the last name", [](auto&) {}, 4},
      {"cut inside the last record", [](auto&) {}, 24},
      {"shorter than a header", [](auto&) {}, nSize - 40},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> v = good.bytes;
    c.damage(v);
    v.resize(v.size() - c.nCut);
    // Taken after the damage and the cut, so the comparison shows that a refusal leaves no field
    // already turned: the block has to be checked through to its end before anything in it is
    // written.
    const std::vector<uint8_t> before = v;
    EXPECT_EQ(QxModelRelocate(v.data(), v.size(), 1), 0) << c.what;
    EXPECT_EQ(v, before) << c.what;
  }
}

TEST_F(ModelTest, HandlesInTheLoadedDataAreDropped) {
  qxd20test::Model model;
  model.materials[0].textures = {0x10000777};
  model.materials[0].params = {{"MATERIAL_TINT", {1, 1, 1, 1}}};
  qxd20test::Built b = qxd20test::Build(model);
  const uint32_t m = b.materialAt[0];
  // Offsets inside the material: its own handle at 4 and flags at 8, the texture reference at 32
  // with its handle at 4 and flags at 10, and after those 24 bytes the parameter record with its
  // handle at 12.
  Put32(b.bytes, m + 4, 0x80000001);  // a shader handle, marked bound
  qxd20test::Put16(b.bytes, m + 8, kQxd20Bound);
  Put32(b.bytes, m + 32 + 4, 0x80000003);  // a texture handle of a built-in slot, marked bound
  qxd20test::Put16(b.bytes, m + 32 + 10, kQxd20Bound);
  Put32(b.bytes, m + 32 + 24 + 12, 0x40);  // a cached parameter handle
  // A loaded handle stands for no counted reference, so treating it as bound could release a count
  // that the model never took. The slot's count is read before and after to show that it does not
  // move.
  const int32_t nSlotRefs = Refs(0xFFFFFFF3);
  EXPECT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 0), 0);  // 0x10000777 binds nothing
  Qxd20Material* pMaterial = QxModelGetMesh(b.bytes.data(), 0);
  EXPECT_EQ(pMaterial->nShader, 0u);
  EXPECT_FALSE(pMaterial->nFlags & kQxd20Bound);
  EXPECT_EQ(QxModelGetTexture(pMaterial, 0)->nContext, 0u);
  EXPECT_FALSE(QxModelGetTexture(pMaterial, 0)->nFlags & kQxd20Bound);
  EXPECT_EQ(QxModelGetFirstMaterialParam(pMaterial, b.bytes.size() - m)->nParameter, 0u);
  EXPECT_EQ(Refs(0xFFFFFFF3), nSlotRefs);
  QxModelUnrelocate(b.bytes.data(), b.bytes.size());
}

TEST_F(ModelTest, ADamagedRelocatedBlockIsNeitherUnrelocatedNorRelocatedAgain) {
  qxd20test::Built b = qxd20test::Build(TwoMaterials());
  // No textures are made in this test, and with 1 as the last argument relocation still returns 1.
  // Nothing is bound, so the block that stays relocated at the end holds no reference when
  // TearDown counts live objects.
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  // The word at 48 + 16 is the material link of mesh 1. Unrelocation must not follow it blindly,
  // so it refuses with 0 and leaves the whole block as it was, the relocation count included.
  Put32(b.bytes, 48 + 16, 0x40000000);  // mesh 1's material far outside
  const std::vector<uint8_t> before = b.bytes;
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), b.bytes.size()), 0);
  EXPECT_EQ(b.bytes, before);
  EXPECT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 0);  // nor taken by another holder
  EXPECT_EQ(b.bytes, before);
  EXPECT_EQ(QxModelUnrelocate(b.bytes.data(), b.bytes.size() + 4), 0);  // another size
  EXPECT_EQ(b.bytes, before);
}

TEST_F(ModelTest, ReplaceTextureTakesARegisteredId) {
  MakeTexture(0x10000200);
  MakeTexture(0x20000003);
  MakeTexture(0x10000300);
  qxd20test::Built b = qxd20test::Build(TwoMaterials());
  QxModelReplaceTexture(b.bytes.data(), 0x10000200, 0x10000300);  // not relocated: nothing
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  QxModelReplaceTexture(b.bytes.data(), 0x10000200, 0x10000999);  // not registered: nothing
  EXPECT_EQ(QxModelGetTexture(QxModelGetMesh(b.bytes.data(), 1), 0)->nId, 0x10000200u);
  QxModelReplaceTexture(b.bytes.data(), 0x10000200, 0x10000300);
  // Each material has its own reference to the texture, so both must be rewritten and bound again;
  // the other texture of material 0 stays.
  for (uint32_t mesh : {0u, 1u}) {
    Qxd20TextureReference* r = QxModelGetTexture(QxModelGetMesh(b.bytes.data(), mesh), 0);
    EXPECT_EQ(r->nId, 0x10000300u);
    EXPECT_EQ(BoundTexture(r), QxTextureGetContext(0x10000300));
  }
  EXPECT_EQ(QxModelGetTexture(QxModelGetMesh(b.bytes.data(), 0), 1)->nId, 0x20000003u);
  QxModelUnrelocate(b.bytes.data(), b.bytes.size());
}

TEST_F(ModelTest, CursorStopsAtTheLastGroupAndItem) {
  qxd20test::Built b = qxd20test::Build(TwoMaterials());
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  QxModelSetCurrent(b.bytes.data());
  QxModelPrepareMaterials();
  Qxd20ModelHeader* h = Header(b);
  EXPECT_EQ(QxModelGetItemMesh(1), QxModelGetMesh(b.bytes.data(), 1));
  EXPECT_EQ(QxModelGetItemMesh(4), nullptr);
  QxModelNextMaterial();
  EXPECT_EQ(h->nCurrentItem, 1u);
  EXPECT_EQ(h->nCurrentMesh, 1u);
  QxModelNextGroup();
  EXPECT_EQ(h->nCurrentGroup, 1u);
  EXPECT_EQ(h->nCurrentItem, 2u);
  EXPECT_EQ(h->nCurrentMesh, 2u);
  QxModelNextGroup();  // the last group: nothing
  EXPECT_EQ(h->nCurrentGroup, 1u);
  EXPECT_EQ(h->nCurrentItem, 2u);
  // Item 3 names mesh 1 again, so the mesh number goes from 2 back to 1: it is read from the item
  // table, not counted up.
  QxModelNextMaterial();
  QxModelNextMaterial();  // the last item: nothing
  EXPECT_EQ(h->nCurrentItem, 3u);
  EXPECT_EQ(h->nCurrentMesh, 1u);
  EXPECT_NE(QxModelGetCurrentMesh(), nullptr);
  QxModelSetCurrent(nullptr);
  EXPECT_EQ(QxModelGetCurrentMesh(), nullptr);
  QxModelUnrelocate(b.bytes.data(), b.bytes.size());
}

TEST_F(ModelTest, FlagMasksAndKeysWithoutARecord) {
  EXPECT_EQ(QxModelGetFlagMask(), 0xFFFFFFFFu);
  LoadMaterialShaders();
  qxd20test::Model model = TwoMaterials();
  // Mesh 2 asks for mask 1, the others for mask 0, although meshes 0 and 2 share material 0.
  model.meshSelector = {0, 0, 1};
  qxd20test::Built b = qxd20test::Build(model);
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  QxModelSetCurrent(b.bytes.data());
  QxModelPrepareMaterials();
  auto* slots = reinterpret_cast<Qxd20MeshSlot*>(b.bytes.data() + 48);
  EXPECT_EQ(slots[0].nKey, 0x10000010u);
  EXPECT_EQ(QxModelGetMeshApply(&slots[0]), QxShaderFindApply(0x10000010));
  EXPECT_EQ(slots[1].nKey, 0x10000000u);
  // Mask 1 takes the shader id's high bits away: no record for the rest.
  const uint32_t masks[2] = {0xFFFFFFFFu, 0x0000FFFFu};
  QxModelSetFlagMaskTable(masks);
  EXPECT_EQ(QxModelGetFlagMaskState()->pMasks, masks);
  // The key is the shader id under the mesh's mask: 0x10000010 & 0xFFFFFFFF finds its record,
  // while 0x10000010 & 0x0000FFFF = 0x10 has none and falls to the no-record key.
  QxModelPrepareMaterials();
  EXPECT_EQ(slots[0].nKey, 0x10000010u);
  EXPECT_EQ(slots[2].nKey, kQxShaderNoRecordKey);
  EXPECT_EQ(QxModelGetMeshApply(&slots[2]), QxShaderFindApply(kQxShaderNoRecordKey));
  // Mesh 2 was prepared with mask 1, yet the selection reads 0 afterwards: a mesh's choice does
  // not carry over.
  EXPECT_EQ(QxModelGetFlagMaskState()->nSelected, 0u);
  QxModelSelectFlagMask(1);
  EXPECT_EQ(QxModelGetFlagMask(), 0x0000FFFFu);
  QxModelUnrelocate(b.bytes.data(), b.bytes.size());
}

TEST_F(ModelTest, SnapshotsNeedATableLargerThanTheModel) {
  LoadMaterialShaders();
  qxd20test::Model model;
  qxd20test::Built b = qxd20test::Build(model);  // one mesh
  ASSERT_EQ(QxModelRelocate(b.bytes.data(), b.bytes.size(), 1), 1);
  alignas(16) static uint8_t table[3 * 2832];
  QxModelEnableMaterialTable(1);
  // One mesh needs 2832 bytes, and the table must be larger than that, not equal. Preparation then
  // drops the current model, so it has to be set again before the next try.
  QxModelSetMaterialTable(table, 2832);  // not above the bytes needed
  QxModelSetCurrent(b.bytes.data());
  QxModelPrepareMaterials();
  EXPECT_EQ(QxModelGetCurrent(), nullptr);
  EXPECT_EQ(QxModelGetCurrentMesh(), nullptr);
  QxModelSetMaterialTable(table, sizeof(table));
  EXPECT_EQ(QxModelGetMaterialTable(2832), table);
  QxModelSetCurrent(b.bytes.data());
  QxModelPrepareMaterials();
  ASSERT_EQ(QxModelGetCurrent(), b.bytes.data());
  Qxd20MeshSlot* s = QxModelGetCurrentMesh();
  ASSERT_NE(s, nullptr);
  // The slot now leads to the snapshot at the table's start, not to the apply record that
  // QxShaderFindApply returns for the same key.
  EXPECT_EQ(reinterpret_cast<uint8_t*>(QxModelGetMeshApply(s)), table);
  EXPECT_EQ(QxModelGetMeshApply(s)->nKey, 0x10000010u);
  EXPECT_TRUE(QxModelGetMeshApply(s)->nFlags & 4);  // one mesh: values uploaded once
  QxModelClearMaterialTable();
  EXPECT_EQ(Header(b)->nSnapshotTable, 0u);
  QxModelUnrelocate(b.bytes.data(), b.bytes.size());
}

TEST_F(ModelTest, MeshFilterByDrawFlags) {
  struct Case {
    uint32_t nDrawFlags;
    uint32_t nMesh;
    int32_t nPass;
  };
  // 0x02 wins over 0x01: with 0x03 mesh 1 passes and mesh 0 does not, just as with 0x02 alone.
  // Neither 0x00 nor 0x100 filters the mesh it is tried with.
  const Case cases[] = {
      {0x02, 1, 1}, {0x02, 0, 0}, {0x03, 1, 1}, {0x03, 0, 0}, {0x01, 0, 1}, {0x01, 1, 0}, {0x08, 1, 1},
      {0x08, 3, 0}, {0x04, 1, 0}, {0x04, 2, 1}, {0x00, 7, 1}, {0x100, 0, 1},
  };
  for (const Case& c : cases) {
    QxModelSetDrawFlags(c.nDrawFlags);
    EXPECT_EQ(QxModelTestMesh(&c.nMesh), c.nPass) << std::hex << c.nDrawFlags << " " << c.nMesh;
  }
}

// Records what the front end asks of it; a draw in mode 1 stores offset 0x1000 in buffer half 1.
class RecordingModel final : public IModelInfo {
public:
  explicit RecordingModel(uint32_t nId) : m_nId(nId) {}
  // Counts without ever deleting, since the test keeps these models as locals. The count starts at
  // 0, so a model stands at one after Adopt.
  int32_t AddRef() override { return ++m_nRefs; }
  int32_t Release() override { return --m_nRefs; }
  HRESULT GetId(uint32_t* p) override {
    *p = m_nId;
    return 0;
  }
  HRESULT Load(const void*, size_t) override { return 0; }
  HRESULT Unload() override { return 0; }
  HRESULT LinkTexture() override { return 0; }
  void UnlinkTexture() override {}
  HRESULT LoadData(const void*, size_t) override { return 0; }
  void UnloadData() override { m_log.push_back("unload"); }
  HRESULT LinkShader() override { return 0; }
  void UnlinkShader() override {}
  void Draw(uint32_t nLayer) override { m_log.push_back("layer " + std::to_string(nLayer)); }
  void DrawInstances(IModelInfo** a, uint32_t n, uint32_t v, uint32_t nLayer) override {
    m_log.push_back("group " + std::to_string(n) + " " + std::to_string(v) + " " + std::to_string(nLayer));
    m_group.assign(a, a + n);
  }
  void DrawPalette(const void* pNode, uint32_t nLayer, ModelDrawKey* k) override {
    // Logged before the key is changed, so the text shows what the front end passed in. The low
    // two bits of nLow are the mode; mode 1 asks for the key back, here 0x1003 with a high half of
    // 1.
    char s[64];
    std::snprintf(s, sizeof(s), "draw %p %u %08X %08X %u", pNode, nLayer, k->nLow, k->nHigh, k->nRunning);
    m_log.push_back(s);
    if ((k->nLow & 3) == 1) {
      k->nLow = 0x1000 | 3;
      k->nHigh = 1;
    }
  }
  void DrawPaletteMorph(uint32_t a, IModelInfo** p, uint32_t n, uint32_t b, uint32_t nLayer) override {
    m_log.push_back("groupex " + std::to_string(a) + " " + std::to_string(n) + " " + std::to_string(b) + " " +
                    std::to_string(nLayer));
    m_group.assign(p, p + n);
  }
  uint32_t m_nId;
  int32_t m_nRefs = 0;
  std::vector<std::string> m_log;
  std::vector<IModelInfo*> m_group;
};

TEST_F(ModelTest, CreateRefusesNoModelAndDrawCallsReachAModelUnderItsId) {
  EXPECT_EQ(QxModelCreate("data", 5, 7, 0), -3);  // not a model image
  RecordingModel a(7), b(8);
  ASSERT_EQ(QxModelGetModule()->Adopt(&a), 0);
  ASSERT_EQ(QxModelGetModule()->Adopt(&b), 0);
  EXPECT_EQ(QxModelGetModule()->Adopt(&b), E_FAIL);
  // The same bytes that were refused with -3 succeed here, because a known id needs no data. Adopt
  // took one reference and this adds the second.
  EXPECT_EQ(QxModelCreate("data", 5, 7, 0), 1);  // an existing id: one more reference
  EXPECT_EQ(a.m_nRefs, 2);
  QxModelSetThreadDrawLayer(2);
  QxModelSetThreadDrawLayer(4);  // ignored
  EXPECT_EQ(QxModelGetThreadDrawLayer(), 2u);
  const int node = 0;
  char expect[64];
  QxModelDraw(7, &node);
  std::snprintf(expect, sizeof(expect), "draw %p 2 00000000 00000000 0", static_cast<const void*>(&node));
  EXPECT_EQ(a.m_log.back(), expect);
  uint64_t nRecord = 0;
  QxModelDrawReturnKey(7, &node, &nRecord);
  EXPECT_EQ(nRecord, 0x0000000100001003ull);
  QxModelDrawSorted(7, &node, &nRecord);
  // The record's offset and high half come through, and the mode bits go from 3 to 2: 0x1003
  // becomes 0x1002.
  std::snprintf(expect, sizeof(expect), "draw %p 2 00001002 00000001 0", static_cast<const void*>(&node));
  EXPECT_EQ(a.m_log.back(), expect);
  const size_t nDraws = a.m_log.size();
  QxModelDrawSorted(7, &node, nullptr);
  QxModelDraw(99, &node);
  EXPECT_EQ(a.m_log.size(), nDraws);
  QxModelDrawLayer(7);
  EXPECT_EQ(a.m_log.back(), "layer 2");
  const uint32_t ids[3] = {8, 99, 8};
  QxModelDrawWithModels(7, ids, 5, 3);
  // Id 99 names no model and is left out, while the repeated 8 stays, so three ids give two
  // entries; 5 passes through and the last 2 is the thread's layer.
  EXPECT_EQ(a.m_log.back(), "group 2 5 2");
  EXPECT_EQ(a.m_group, (std::vector<IModelInfo*>{&b, &b}));
  QxModelDrawWithModelsEx(7, 11, ids, 12, 1);
  EXPECT_EQ(a.m_log.back(), "groupex 11 1 12 2");
  EXPECT_EQ(QxModelRelease(7), 1);
  EXPECT_EQ(QxModelRelease(99), 0);
  QxModelSetThreadDrawLayer(0);
  // a and b are locals and are gone by the time TearDown finalizes the system, so the module must
  // forget them here.
  QxModelFinalize();  // unloads every model's data and forgets the ids
  EXPECT_EQ(a.m_log.back(), "unload");
  EXPECT_EQ(b.m_log.back(), "unload");
  EXPECT_EQ(QxModelRelease(7), 0);
  EXPECT_EQ(QxModelRelease(8), 0);
}

}  // namespace
