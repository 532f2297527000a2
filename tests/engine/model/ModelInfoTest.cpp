// Model images loaded into model information: the probe, the Qxd20 check, relocation and
// unlink, the Qxd10 run-time image, the pool and manager behind the front end, and users.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "../frontend/ModelFixture.h"
#include "ModelImages.h"
#include "engine/frontend/ModelBinding.h"
#include "engine/frontend/ModelInfo.h"
#include "engine/frontend/ModelInfoManager.h"
#include "engine/frontend/ModelInfoUser.h"
#include "engine/frontend/Qxd10Image.h"
#include "engine/frontend/Qxd20Image.h"
#include "engine/frontend/Qxd20Records.h"

namespace {

using namespace QX::Model;
using modelimages::Put16;
using modelimages::Put32;
using modelimages::Qxd10Layout;
using modelimages::Qxd20Layout;

class ModelInfoTest : public modeltest::ModelTest {
protected:
  // The first argument sizes the model heap and the second the pool, here four elements; several
  // tests below depend on that four.
  void SetUp() override {
    modeltest::ModelTest::SetUp();
    ASSERT_EQ(QxModelInitialize(0x40000, 4), 1);
  }
  void TearDown() override {
    // The update flag outlives the module: a test that sets it leaves it for the next one.
    Manager().SetUpdateFrame(0);
    modeltest::ModelTest::TearDown();
  }
  static ModelInfoManager& Manager() { return *QxModelGetModule(); }
  // The manager answers 0 for a known id and 1 for an unknown one; this turns the latter into
  // null. The pointer adds no reference, so it is good only while the model stays created.
  static IModelInfo* Find(uint32_t nId) {
    IModelInfo* p = nullptr;
    return Manager().Find(nId, &p) == 0 ? p : nullptr;
  }
  // Bit 0 of the flags takes nId as given, and bit 2 loads a Qxd20 image in place. With the
  // default 5 the loader therefore writes into the vector's bytes despite the const reference, and
  // the vector must keep its storage until the model is released.
  static int32_t Create(const std::vector<uint8_t>& b, uint32_t nId, uint32_t nFlags = 5) {
    return QxModelCreate(b.data(), b.size(), nId, nFlags);
  }
  // The block points into b, so b must not be resized while the block is in use.
  static Qxd20Block Block(std::vector<uint8_t>& b) {
    Qxd20Sizes z{};
    EXPECT_TRUE(ReadQxd20Sizes(b.data(), b.size(), &z));
    return Qxd20Block{b.data(), z.nTotal, z.nTotal - z.nNames, z.nNames, z.nIndex, z.nVertex, z.nSkin};
  }
};

TEST(ModelProbe, VersionsByMagic) {
  std::vector<uint8_t> q20 = modelimages::Qxd20();
  EXPECT_EQ(ProbeModelVersion(q20.data(), q20.size()), 0x0200u);
  // Byte 8 is the major and byte 9 the minor version: 2 and 1 give 0x0201.
  q20[9] = 1;
  EXPECT_EQ(ProbeModelVersion(q20.data(), q20.size()), 0x0201u);
  q20[9] = 0;
  EXPECT_EQ(ProbeModelVersion(modelimages::WithGidx(q20, 9).data(), q20.size() + 16), 0x0200u);
  // The 16-byte GIDX prefix is looked through for Qxd20 only; a Qxd10 image behind it probes as
  // unknown.
  std::vector<uint8_t> other = modelimages::WithGidx(modelimages::Qxd10(), 9);
  EXPECT_EQ(ProbeModelVersion(other.data(), other.size()), 0u);
  std::memcpy(q20.data(), "QDP3", 4);
  EXPECT_EQ(ProbeModelVersion(q20.data(), q20.size()), 0u);
  const std::vector<uint8_t> q10a = modelimages::Qxd10(0x80, 1), q10b = modelimages::Qxd10(0x80, 2);
  EXPECT_EQ(ProbeModelVersion(q10a.data(), q10a.size()), 1u);
  EXPECT_EQ(ProbeModelVersion(q10b.data(), q10b.size()), 2u);
  std::vector<uint8_t> swapped = q10a;
  // The accepted Qxd10 magic is "3PXQ"; the same letters in reverse order must not pass.
  std::memcpy(swapped.data(), "QXP3", 4);
  EXPECT_EQ(ProbeModelVersion(swapped.data(), swapped.size()), 0u);
}

TEST(ModelStrips, RestartsAndAlternatingWinding) {
  const uint16_t list[8] = {0, 1, 2, 3, 0xFFFF, 4, 5, 6};
  uint16_t tri[4][3] = {};
  ASSERT_EQ(Qxd20StripTriangles(list, 8, tri, 4), 3u);
  // Each index after the second closes a triangle, and every other one is reversed to keep the
  // winding: 1, 2, 3 comes out as 3, 2, 1. The restart 0xFFFF also resets that alternation, so 4,
  // 5, 6 is not reversed.
  const uint16_t want[3][3] = {{0, 1, 2}, {3, 2, 1}, {4, 5, 6}};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_EQ(tri[i][j], want[i][j]) << i << " " << j;
  EXPECT_EQ(Qxd20StripTriangles(list, 8, tri, 1), 3u);  // counted past the room
}

TEST_F(ModelInfoTest, FrontEndCodesForRecognisedRefusedAndFullPool) {
  LoadMaterialShaders();
  std::vector<uint8_t> a = modelimages::Qxd20();
  std::vector<uint8_t> minor = modelimages::Qxd20();
  minor[9] = 1;
  std::vector<uint8_t> qdp3 = modelimages::Qxd20();
  std::memcpy(qdp3.data(), "QDP3", 4);
  const std::vector<uint8_t> gidxOther = modelimages::WithGidx(modelimages::Qxd10(), 3);
  // Creation gives 1 for success, -3 for an image that is refused and -1 when no room is left.
  // Minor version 1 is recognised by the probe, yet it is refused here.
  EXPECT_EQ(Create(minor, 1), -3);
  EXPECT_EQ(Create(qdp3, 2), -3);
  EXPECT_EQ(QxModelCreate(gidxOther.data(), gidxOther.size(), 3, 4), -3);
  EXPECT_EQ(QxModelCreate("x", 1, 4, 5), -3);
  EXPECT_EQ(Manager().GetCount(), 0u);
  // A refusal must not keep a pool element, or a few bad files would use up the four.
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
  // Four elements; a fifth valid image finds none.
  std::vector<std::vector<uint8_t>> images(5, modelimages::Qxd20());
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(Create(images[i], 100 + i), 1) << i;
  const std::vector<uint8_t> untouched = images[4];
  EXPECT_EQ(Create(images[4], 104), -1);
  // The image is valid and was to be loaded in place, so the lack of a pool element must leave its
  // bytes as they were.
  EXPECT_EQ(images[4], untouched);
  EXPECT_EQ(Find(104), nullptr);
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(QxModelRelease(100 + i), 0);
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
  (void)a;
}

TEST_F(ModelInfoTest, OneIdTwiceSharesOneObjectAndReleaseToZeroUnregisters) {
  LoadMaterialShaders();
  std::vector<uint8_t> a = modelimages::Qxd20(), b = modelimages::Qxd20();
  ASSERT_EQ(Create(a, 7), 1);
  IModelInfo* p = Find(7);
  ASSERT_NE(p, nullptr);
  // A known id also returns 1, but it only raises the count of the existing object.
  EXPECT_EQ(Create(b, 7), 1);
  EXPECT_EQ(Find(7), p);
  EXPECT_EQ(static_cast<ModelInfo*>(p)->GetRefCount(), 2);
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 1u);
  EXPECT_EQ(b, modelimages::Qxd20());  // the second image was not read
  // The release returns the references that remain, so 0 means the object is gone and the id is
  // free again.
  EXPECT_EQ(QxModelRelease(7), 1);
  EXPECT_EQ(QxModelRelease(7), 0);
  EXPECT_EQ(Find(7), nullptr);
  EXPECT_EQ(Manager().Find(7, nullptr), 1);
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
  ASSERT_EQ(Create(b, 7), 1);  // a new object
  EXPECT_EQ(static_cast<ModelInfo*>(Find(7))->GetRefCount(), 1);
  EXPECT_EQ(QxModelRelease(7), 0);
}

TEST_F(ModelInfoTest, LoadAndUnloadInPlaceRestoreTheImageAndTheReferences) {
  LoadMaterialShaders();
  MakeTexture(0x30000001);
  MakeTexture(0x30000002);
  Qxd20Layout l;
  std::vector<uint8_t> img = modelimages::Qxd20(&l);
  const std::vector<uint8_t> before = img;
  // Taken before the load, so that the checks hold whatever number of references the texture
  // already has.
  const int32_t nTex = Refs(0x30000001);
  ASSERT_EQ(Create(img, 11), 1);
  // The dynamic type shows which variant the flags chose: in place, with the header at the
  // caller's own bytes.
  auto* p = dynamic_cast<ModelInfo20NoCopy*>(Find(11));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetHeader(), img.data());
  EXPECT_EQ(p->IsBorrowed(), 1u);
  EXPECT_NE(img, before);
  // Material slots hold store handles, marks are set, the position bytes are filled.
  auto* mA = reinterpret_cast<Qxd20Material*>(&img[l.nMaterialA]);
  EXPECT_NE(mA->nShader, 0u);
  EXPECT_TRUE(mA->nFlags & kQxd20Bound);
  EXPECT_TRUE(mA->References()[0].nFlags & kQxd20Bound);
  EXPECT_EQ(Refs(0x30000001), nTex + 1);  // one reference however many submeshes share it
  auto* pB = reinterpret_cast<Qxd20Material*>(&img[l.nMaterialB]);
  EXPECT_TRUE(pB->nFlags & kQxd20Bound);  // an unknown shader falls back
  EXPECT_FALSE(pB->References()[1].nFlags & kQxd20Bound);  // a low id is never cached
  auto* s0 = reinterpret_cast<Qxd20SubmeshRecord*>(&img[l.nSubmeshes]);
  // Submesh 0 has 2 vertices of 16 position bytes each; the file leaves this field zero and the
  // loader fills it in.
  EXPECT_EQ(s0->nPositionBytes, 2u * 16u);
  EXPECT_TRUE(s0->nFlags & kQxd20SubmeshRelocated);
  // The property's name resolves from the record; its parameter is bound by key.
  auto* r = reinterpret_cast<QxShaderMaterialParameter*>(&img[l.nPropertyA0]);
  // The second argument is the number of image bytes from the record to the end, which bounds the
  // search for the name.
  EXPECT_STREQ(MaterialParameterName(r, img.size() - l.nPropertyA0), "MATERIAL_TINT");
  EXPECT_NE(r->nParameter, 0u);
  EXPECT_EQ(QxModelRelease(11), 0);
  // The unload has to undo every handle, mark and filled field, so the buffer compares equal byte
  // for byte and could be loaded again.
  EXPECT_EQ(img, before);
  EXPECT_EQ(Refs(0x30000001), nTex);
}

TEST_F(ModelInfoTest, RelocatingTwiceChangesNothing) {
  LoadMaterialShaders();
  std::vector<uint8_t> img = modelimages::Qxd20();
  const std::vector<uint8_t> before = img;
  const Qxd20Block b = Block(img);
  // The check comes first because relocation follows the offsets in the image; it accepts only an
  // image still in its file form.
  ASSERT_EQ(CheckQxd20(b), 0);
  RelocateQxd20(b);
  const std::vector<uint8_t> once = img;
  // The second pass must recognise the first one's marks; shifting the offsets again would lead
  // them astray. Unlink is held to the same rule below, where a second call finds nothing to undo.
  RelocateQxd20(b);
  EXPECT_EQ(img, once);
  EXPECT_EQ(CheckQxd20(b), E_FAIL);  // a relocated image is not taken as a file
  UnlinkQxd20(b);
  EXPECT_EQ(img, before);
  UnlinkQxd20(b);
  EXPECT_EQ(img, before);
}

TEST_F(ModelInfoTest, KeepRelocatedMarksSkipTheUnlink) {
  std::vector<uint8_t> img = modelimages::Qxd20();
  const Qxd20Block b = Block(img);
  ASSERT_EQ(CheckQxd20(b), 0);
  RelocateQxd20(b);
  const std::vector<uint8_t> relocated = img;
  // Byte 19 is the top byte of the descriptor word at 16, so 0x10 there is bit 24 + 4 = 28, clear
  // of the 20-bit size.
  img[19] |= 0x10;  // a mark in bits 20-31
  UnlinkQxd20(b);
  // Clear the test's own mark again, so that the comparison shows only what Unlink did. The last
  // call then finds no mark and may really unlink.
  img[19] &= static_cast<uint8_t>(~0x10);
  EXPECT_EQ(img, relocated);
  UnlinkQxd20(b);
}

TEST_F(ModelInfoTest, CopyingVariantLeavesTheImageAndUsesTheModelHeap) {
  LoadMaterialShaders();
  MakeTexture(0x30000001);
  std::vector<uint8_t> img = modelimages::Qxd20();
  const std::vector<uint8_t> before = img;
  uint32_t heap0[3] = {};
  QxModelGetHeapInfo(heap0);
  // Flags 1 keep the given id but leave bit 2 clear, so the loader works on a copy and the
  // caller's image stays as it was.
  ASSERT_EQ(Create(img, 12, 1), 1);
  auto* p = dynamic_cast<ModelInfo20Copy*>(Find(12));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(img, before);
  EXPECT_EQ(p->IsBorrowed(), 0u);
  const auto* h = static_cast<const uint8_t*>(p->GetHeader());
  EXPECT_EQ(std::memcmp(h, "QDXR", 4), 0);
  uint32_t heap1[3] = {};
  QxModelGetHeapInfo(heap1);
  // The first word of the heap information drops while the copy exists and must come back exactly
  // after the release; a difference would be a leak.
  EXPECT_LT(heap1[0], heap0[0]);
  EXPECT_EQ(QxModelRelease(12), 0);
  uint32_t heap2[3] = {};
  QxModelGetHeapInfo(heap2);
  EXPECT_EQ(heap2[0], heap0[0]);
}

TEST_F(ModelInfoTest, GidxIdReplacesTheGivenIdWhenFlagBitZeroIsClear) {
  std::vector<uint8_t> img = modelimages::WithGidx(modelimages::Qxd20(), 0x4455);
  // With bit 0 clear the id comes from the GIDX block, so 0x4455 is registered and the 9 is
  // ignored. Bit 2 is set, so the header is still in the caller's buffer, 16 bytes in.
  ASSERT_EQ(QxModelCreate(img.data(), img.size(), 9, 4), 1);
  EXPECT_EQ(Find(9), nullptr);
  ASSERT_NE(Find(0x4455), nullptr);
  EXPECT_EQ(static_cast<ModelInfo20*>(Find(0x4455))->GetHeader(), img.data() + 16);
  EXPECT_EQ(QxModelRelease(0x4455), 0);
  // Without a GIDX block the first 16 bytes are skipped all the same.
  std::vector<uint8_t> pad(16, 0xEE);
  const std::vector<uint8_t> q = modelimages::Qxd20();
  pad.insert(pad.end(), q.begin(), q.end());
  // The first 16 bytes now satisfy the probe by magic and version, while the real image starts
  // behind them. With no GIDX block there is no id to read, so the given 9 stands.
  std::memcpy(pad.data(), "QDXR", 4);  // probed as version 2.0, but no GIDX block
  pad[8] = 2;
  pad[9] = 0;
  ASSERT_EQ(QxModelCreate(pad.data(), pad.size(), 9, 4), 1);
  EXPECT_EQ(static_cast<ModelInfo20*>(Find(9))->GetHeader(), pad.data() + 16);
  EXPECT_EQ(QxModelRelease(9), 0);
}

// Bad images: each case is refused with E_FAIL, nothing is written and nothing registered.
TEST_F(ModelInfoTest, BadQxd20ImagesAreRefusedUntouched) {
  LoadMaterialShaders();
  Qxd20Layout l;
  // Called just to fill the layout; the loop builds its images with the same defaults, so the
  // offsets fit them.
  modelimages::Qxd20(&l);
  // The callback is a plain function pointer, so the lambdas cannot capture and receive the layout
  // as an argument.
  struct Case {
    const char* pszWhat;
    void (*fn)(std::vector<uint8_t>&, const Qxd20Layout&);
  };
  // In the default image the submeshes start at 144, material A at 288, property A1 at 376, the
  // indices at 568 and the 41 name bytes at 792, 833 bytes in total. Many cases sit just past a
  // limit: 17 indices where 32 bytes hold 16, name offset 41 in 41 bytes, or vertex offset 120
  // plus 2 * 16 in a section of 128. Others fill fields that belong to the loader and must arrive
  // in their file state.
  const Case cases[] = {
      {"total past the data", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put32(b, 4, b.size() + 1); }},
      {"sections past the total", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put32(b, 24, 0x100000); }},
      {"descriptor past the total", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put32(b, 16, 0xFFFFF); }},
      {"too many groups", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put16(b, 10, 40); }},
      {"submeshes outside the descriptor",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, 48 + 44, l.nIndex); }},
      {"submeshes over the groups", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put32(b, 48 + 44, 48); }},
      {"two groups share submeshes",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, 96 + 44, l.nSubmeshes); }},
      {"too many submeshes", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put16(b, 48 + 42, 900); }},
      {"group name outside the names", [](std::vector<uint8_t>& b, const Qxd20Layout&) { Put32(b, 48 + 32, 41); }},
      {"unknown position layout", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { b[l.nSubmeshes + 14] = 9; }},
      {"unknown layout kind", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { b[l.nSubmeshes + 14] = 0x20; }},
      {"indices past the section",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put16(b, l.nSubmeshes + 32, 17); }},
      {"vertices past the section",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 4, 120); }},
      {"material outside the descriptor",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 16, l.nNames); }},
      {"material over a submesh",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 20, l.nSubmeshes + 48); }},
      {"material misaligned",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 16, l.nMaterialA + 2); }},
      {"too many textures", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put16(b, l.nMaterialA + 10, 60); }},
      {"chain runs back", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA1, -32); }},
      {"chain loops onto itself", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA1, 0xFFFFFFE0u); }},
      {"chain steps inside a record", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA0, 16); }},
      {"chain leaves the block", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA1, 0x10000); }},
      {"chain into the next material",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA1, l.nMaterialB - l.nPropertyA1); }},
      {"property name outside the names",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyA0 + 4, 4000); }},
      {"relocated mark in a file", [](std::vector<uint8_t>& b, const Qxd20Layout&) { b[48 + 39] |= 0x80; }},
      {"shader slot set in a file", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nMaterialB + 4, 1); }},
      {"texture slot set in a file", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nMaterialA + 36, 1); }},
      {"parameter slot set in a file", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nPropertyB0 + 12, 1); }},
      {"texture mark in a file", [](std::vector<uint8_t>& b, const Qxd20Layout& l) { b[l.nMaterialA + 32 + 11] |= 0x40; }},
      {"load-time field set in a file",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 40, 4); }},
      {"bone verdict set in a file",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 36, kQxd20BonesInside); }},
      {"skinned output set in a file",
       [](std::vector<uint8_t>& b, const Qxd20Layout& l) { Put32(b, l.nSubmeshes + 44, 0x80); }},
      {"names without a terminator", [](std::vector<uint8_t>& b, const Qxd20Layout&) { b.back() = 'x'; }},
  };
  for (const Case& c : cases) {
    // Both variants must refuse: 5 loads in place and 1 copies. Each run gets a fresh image, so
    // one case cannot hide another.
    for (uint32_t nFlags : {5u, 1u}) {
      std::vector<uint8_t> img = modelimages::Qxd20();
      c.fn(img, l);
      const std::vector<uint8_t> before = img;
      EXPECT_EQ(Create(img, 21, nFlags), -3) << c.pszWhat << " flags " << nFlags;
      // The whole image must be checked before the first write; an error found halfway would
      // otherwise leave a partly relocated buffer.
      EXPECT_EQ(img, before) << c.pszWhat;
      EXPECT_EQ(Find(21), nullptr) << c.pszWhat;
      EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u) << c.pszWhat;
    }
  }
  std::vector<uint8_t> img = modelimages::Qxd20();
  // The header's total still names the full size, so it now lies past the data.
  EXPECT_EQ(QxModelCreate(img.data(), img.size() - 1, 21, 5), -3);  // one byte short
  // One spare byte in front moves the same valid image to an odd address.
  std::vector<uint8_t> odd(img.size() + 1);
  std::memcpy(odd.data() + 1, img.data(), img.size());
  EXPECT_EQ(QxModelCreate(odd.data() + 1, img.size(), 21, 5), -3);  // misaligned in place
}

TEST_F(ModelInfoTest, Qxd10RuntimeImageWithPartsFlagsAndASkinningStream) {
  Qxd10Layout l;
  std::vector<uint8_t> img = modelimages::Qxd10(0xDF, 2, &l);
  const std::vector<uint8_t> before = img;
  ASSERT_EQ(Create(img, 31), 1);
  // Flags 5 do not mean in place for Qxd10: the loader builds its own run-time image and leaves
  // the file alone.
  EXPECT_EQ(img, before);
  auto* p = dynamic_cast<ModelInfo10*>(Find(31));
  ASSERT_NE(p, nullptr);
  auto* rt = static_cast<uint8_t*>(p->GetModel());
  // Header, group and the one part take 32 bytes each, and the two mesh records follow their own
  // size. The order is header, group at 32, mesh 0 at 64, its part, then mesh 1, so a mesh's
  // address depends on the parts before it.
  EXPECT_EQ(p->RuntimeBytes(), (1u + 1 + 1) * 32 + 2 * sizeof(Qxd10MeshRecord));
  EXPECT_EQ(std::memcmp(rt, img.data(), 32), 0);
  EXPECT_EQ(rt[32], 0x0A);  // skinned from its first mesh's format
  auto* m0 = reinterpret_cast<Qxd10MeshRecord*>(rt + 64);
  EXPECT_EQ(m0->nKind, 79u);
  // The file's 88 bytes per vertex include 64 of skinning data, which also get a buffer of their
  // own.
  EXPECT_EQ(m0->nStride, 88u);
  EXPECT_EQ(m0->nSkinningBytes, 64u);
  EXPECT_EQ(m0->nVertexCount, 3u);
  EXPECT_EQ(m0->nIndexCount, 3u);
  EXPECT_EQ(m0->nIndexWord, 0x55u);
  EXPECT_EQ(m0->nPartCount, 1u);
  EXPECT_EQ(m0->nShaderId, 0x10000020u);
  EXPECT_EQ(m0->anValues[2], 5u);
  EXPECT_EQ(m0->aMaterial[0], 0xA0);
  ASSERT_NE(m0->pVertexBuffer, nullptr);
  ASSERT_NE(m0->pSkinningBuffer, nullptr);
  ASSERT_NE(m0->pIndexBuffer, nullptr);
  // The skinning stream holds row 0 of vertex 0 with bone 255 replaced by the first bone.
  void* pSkin = nullptr;
  ASSERT_EQ(m0->pSkinningBuffer->Lock(0, 0, &pSkin, 0), 0);
  // Vertex data starts after an 8-byte block header. Twelve bytes are compared, the first row of
  // the first vertex.
  EXPECT_EQ(std::memcmp(pSkin, &img[l.nVertex0 + 8], 12), 0);
  m0->pSkinningBuffer->Unlock();
  const uint8_t* part = rt + 64 + sizeof(Qxd10MeshRecord);
  // Part values are translated, not copied. The address modes 1, 2, 3 become 2, 3, 4, the filters
  // 0 and 1 become 2 and 1, mip 2 becomes 0 and anisotropy 3 becomes 4.
  EXPECT_EQ(part[16], 2);
  EXPECT_EQ(part[17], 3);
  EXPECT_EQ(part[18], 4);
  EXPECT_EQ(part[19], 2);
  EXPECT_EQ(part[20], 1);
  EXPECT_EQ(part[21], 0);
  EXPECT_EQ(part[28], 4);
  // The extra 32 bytes step over the part of mesh 0.
  auto* m1 = reinterpret_cast<Qxd10MeshRecord*>(rt + 64 + sizeof(Qxd10MeshRecord) + 32);
  EXPECT_EQ(m1->nKind, 0u);
  EXPECT_EQ(m1->pSkinningBuffer, nullptr);
  EXPECT_EQ(QxModelRelease(31), 0);
  // A rigid first mesh leaves the group unskinned (the file's stray bit is cleared).
  std::vector<uint8_t> rigid = modelimages::Qxd10(0x80, 1);
  ASSERT_EQ(Create(rigid, 32), 1);
  // The file says 0x0A; bit 0x02 is dropped because the first mesh has no skinning data, and bit
  // 0x08 is kept.
  EXPECT_EQ(static_cast<uint8_t*>(static_cast<ModelInfo10*>(Find(32))->GetModel())[32], 0x08);
  IModelInfo* p10 = Find(32);
  p10->DrawInstances(nullptr, 0, 0, 0);  // nothing for Qxd10
  EXPECT_EQ(QxModelRelease(32), 0);
}

TEST_F(ModelInfoTest, BadQxd10ImagesAreRefused) {
  Qxd10Layout l;
  modelimages::Qxd10(0x80, 1, &l);
  struct Case {
    const char* pszWhat;
    void (*fn)(std::vector<uint8_t>&, const Qxd10Layout&);
  };
  // The default image puts the index block at 500 and the material block at 516, 564 bytes in all.
  // The last case starts the 48-byte material 47 bytes before the end, one byte too late, and 60
  // indices would need 8 + 120 bytes from 500.
  const Case cases[] = {
      {"too many groups", [](std::vector<uint8_t>& b, const Qxd10Layout&) { Put16(b, 10, 2); }},
      {"too many meshes", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put32(b, l.nGroup0 + 8, 0x10000000); }},
      {"too many parts", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put32(b, l.nMesh0 + 20, 40); }},
      {"index block outside", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put32(b, l.nMesh0, b.size() - 4); }},
      {"index count past the data", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put16(b, l.nIndex0, 60); }},
      {"vertex count past the data", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put16(b, l.nVertex0, 900); }},
      {"format below 0x80", [](std::vector<uint8_t>& b, const Qxd10Layout& l) { b[l.nVertex0 + 2] = 0x10; }},
      {"material block outside",
       [](std::vector<uint8_t>& b, const Qxd10Layout& l) { Put32(b, l.nMesh0 + 8, b.size() - 47); }},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> img = modelimages::Qxd10(0x80, 1);
    c.fn(img, l);
    EXPECT_EQ(Create(img, 41), -3) << c.pszWhat;
    EXPECT_EQ(Find(41), nullptr) << c.pszWhat;
  }
  std::vector<uint8_t> img = modelimages::Qxd10();
  // The material block ends exactly at 564, so a single missing byte cuts into it.
  EXPECT_EQ(QxModelCreate(img.data(), img.size() - 1, 41, 5), -3);
}

TEST_F(ModelInfoTest, NoModelHeapGivesOutOfMemoryForTheHeapVariants) {
  // Initialises again over the fixture's setup, now with no heap but the same four elements.
  ASSERT_EQ(QxModelInitialize(0, 4), 1);
  std::vector<uint8_t> q10 = modelimages::Qxd10(), q20 = modelimages::Qxd20();
  // Qxd10 needs the heap whatever the flags say, since its run-time image is built there. The code
  // -1 is the one a full pool gives as well.
  EXPECT_EQ(Create(q10, 1), -1);
  EXPECT_EQ(Create(q20, 2, 1), -1);
  // The failed loads must hand their pool elements back.
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
  EXPECT_EQ(Create(q20, 3, 5), 1);  // in place needs no heap
  EXPECT_EQ(QxModelRelease(3), 0);
}

TEST_F(ModelInfoTest, UserAnswersFromTheRelocatedHeader) {
  LoadMaterialShaders();
  std::vector<uint8_t> img = modelimages::Qxd20();
  ASSERT_EQ(Create(img, 51), 1);
  IModelInfoUser* u = nullptr;
  // An unknown id gives 1, a known Qxd20 model 0.
  EXPECT_EQ(Manager().CreateUser(99, &u), 1);
  ASSERT_EQ(Manager().CreateUser(51, &u), 0);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->GetGroupCount(), 2);
  float s[4] = {};
  EXPECT_EQ(u->GetModelSphere(s), 1);
  EXPECT_EQ(s[0], 1.0f);
  EXPECT_EQ(s[3], 9.0f);
  // The file's flags are 0x3F; without bit 1 that is 0x3D.
  EXPECT_EQ(u->GetGroupFlags(0), 0x3D);  // never bit 1 or the relocated bit
  EXPECT_EQ(u->GetGroupFlags(1), 0x08);
  EXPECT_EQ(u->GetGroupFlags(2), -1);
  EXPECT_EQ(u->GetSubmeshCount(0), 2);
  EXPECT_EQ(u->GetGroupSphere(1, s), 1);
  EXPECT_EQ(s[0], 1.0f);
  EXPECT_EQ(u->GetGroupSphere(5, s), -1);
  // A failed query also clears the output, so the caller is not left with the sphere of the call
  // before.
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(u->GetSubmeshMaterialBits(0, 1), 5);
  EXPECT_EQ(u->GetVertexCount(0, 0), 2);
  EXPECT_EQ(u->GetIndexCount(1, 0), 4);
  EXPECT_EQ(u->GetVertexCount(0, 2), -1);
  // The material holds 0x0123 and the answer is its low byte, 0x23.
  EXPECT_EQ(u->GetMaterialFlags(0, 0, 0), 0x23);
  // This is the id from the file, even though the shader is unknown and the material runs on a
  // fallback.
  EXPECT_EQ(u->GetShaderId(0, 1, 1), 0x10000077);
  EXPECT_EQ(u->GetTextureCount(0, 1, 1), 2);
  EXPECT_EQ(u->GetTextureId(0, 1, 1, 1), 0x0A);
  EXPECT_EQ(u->GetTextureId(0, 1, 1, 2), -1);
  // The answers keep two cases apart: -2 for a pass that exists but has no material, and -1 for an
  // index out of range. A submesh has four pass slots, so pass 4 is the first invalid one.
  EXPECT_EQ(u->GetShaderId(0, 1, 2), -2);  // empty pass
  EXPECT_EQ(u->GetTextureCount(0, 1, 2), -2);
  EXPECT_EQ(u->GetTextureId(0, 1, 2, 0), -2);
  EXPECT_EQ(u->GetMaterialFlags(0, 1, 4), -1);  // pass 4
  EXPECT_EQ(u->GetShaderId(0, 1, 4), -1);
  // The caller owns the user and deletes it before the model is released.
  delete u;
  EXPECT_EQ(QxModelRelease(51), 0);
  // A Qxd10 model has no user.
  std::vector<uint8_t> q10 = modelimages::Qxd10();
  ASSERT_EQ(Create(q10, 52), 1);
  EXPECT_EQ(Manager().CreateUser(52, &u), 1);
  EXPECT_EQ(QxModelRelease(52), 0);
}

TEST(ModelInfoUser, WithoutAModelEveryAnswerIsAbsent) {
  ModelInfoUser20 u;
  // Filled with ones so that the cleared output can be told from one that was not written.
  float s[4] = {1, 1, 1, 1};
  EXPECT_EQ(u.GetGroupCount(), -1);
  EXPECT_EQ(u.GetModelSphere(s), -1);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(s[3], 0.0f);
  s[0] = 1;
  EXPECT_EQ(u.GetGroupSphere(0, s), -1);
  EXPECT_EQ(s[0], 0.0f);
  EXPECT_EQ(u.GetGroupFlags(0), -1);
  EXPECT_EQ(u.GetSubmeshCount(0), -1);
  EXPECT_EQ(u.GetSubmeshMaterialBits(0, 0), -1);
  EXPECT_EQ(u.GetVertexCount(0, 0), -1);
  EXPECT_EQ(u.GetIndexCount(0, 0), -1);
  EXPECT_EQ(u.GetMaterialFlags(0, 0, 0), -1);
  EXPECT_EQ(u.GetShaderId(0, 0, 0), -1);
  EXPECT_EQ(u.GetTextureCount(0, 0, 0), -1);
  EXPECT_EQ(u.GetTextureId(0, 0, 0, 0), -1);
}

TEST_F(ModelInfoTest, CommandsReachEveryCreatedModelAndNewModelsFollowTheUpdateFlag) {
  std::vector<uint8_t> a = modelimages::Qxd20(), b = modelimages::Qxd20();
  ASSERT_EQ(Create(a, 61), 1);
  EXPECT_EQ(Manager().IsUpdateFrameEnabled(), 0u);
  // The first model exists before the flag is set and the second is created after it, so the
  // commands meet both kinds.
  Manager().SetUpdateFrame(1);
  EXPECT_EQ(Manager().IsUpdateFrameEnabled(), 1u);
  ASSERT_EQ(Create(b, 62), 1);
  Manager().LinkTextureAll();
  Manager().UnlinkShaderAll();
  // Finalize unloads every model's data: the in-place images are restored.
  QxModelFinalize();
  // Both images were loaded in place and are still registered at that point, so the vectors had to
  // live through Finalize.
  EXPECT_EQ(a, modelimages::Qxd20());
  EXPECT_EQ(b, modelimages::Qxd20());
  EXPECT_EQ(Find(61), nullptr);
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
}

TEST_F(ModelInfoTest, PaletteDrawsOfOneFrameWithoutMatricesReuseThePalette) {
  std::vector<uint8_t> img = modelimages::Qxd20();
  ASSERT_EQ(Create(img, 71), 1);
  auto* p = static_cast<ModelInfo20*>(Find(71));
  float m[4][16] = {};
  // Each matrix is diagonal with its index plus one, so a single element tells which matrix landed
  // in a slot.
  for (int i = 0; i < 4; ++i) m[i][0] = m[i][5] = m[i][10] = m[i][15] = static_cast<float>(i + 1);
  // The palette is indexed by bone number, 16 floats each: bone 1 starts at float 16 and holds 2,
  // and the last diagonal element of bone 3 holds 4.
  const float* base = p->PreparePalette(&m[0][0]);
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(p->PaletteReused(), 0u);
  EXPECT_EQ(base[1 * 16], 2.0f);  // bone 1, the header's first
  EXPECT_EQ(base[3 * 16 + 15], 4.0f);
  // Null asks for the palette prepared earlier in the same frame; the same address comes back and
  // the reuse is reported.
  EXPECT_EQ(p->PreparePalette(nullptr), base);
  EXPECT_EQ(p->PaletteReused(), 1u);
  EXPECT_EQ(QxModelRelease(71), 0);
}

// Loading threads create and release models of their own ids while the main thread looks
// them up: the references, pool, id table and list stay consistent.
TEST_F(ModelInfoTest, ThreadsCreateAndReleaseTheirOwnModels) {
  // One image of each kind per thread. The vectors are complete before the first thread starts and
  // do not change afterwards.
  std::vector<std::vector<uint8_t>> q10(3, modelimages::Qxd10()), q20(3, modelimages::Qxd20());
  std::vector<std::thread> threads;
  for (uint32_t t = 0; t < 3; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const bool b10 = (i & 1) != 0;
        const std::vector<uint8_t>& img = b10 ? q10[t] : q20[t];
        const uint32_t nId = 200 + t;
        // Qxd20 uses the copying flags 1 here, so the shared images are not written. Three threads
        // with one model each stay below the four pool elements, so a full pool is no excuse for a
        // failure. The abort is used because a fatal assertion would merely return from this
        // thread's function.
        if (QxModelCreate(img.data(), img.size(), nId, b10 ? 5 : 1) != 1) std::abort();
        IModelInfo* p = nullptr;
        if (QxModelGetModule()->Find(nId, &p) != 0) std::abort();
        if (QxModelRelease(nId) != 0) std::abort();
      }
    });
  // The result is dropped on purpose: another thread may release the model at once, so the pointer
  // must not be followed.
  for (int i = 0; i < 200; ++i) Find(200 + i % 3);
  for (std::thread& t : threads) t.join();
  // The counts mean something only after the joins, when no model is still in flight.
  EXPECT_EQ(Manager().GetCount(), 0u);
  EXPECT_EQ(Manager().GetPool().GetLiveCount(), 0u);
}

}  // namespace
