// The lookup resources of the effect library on the stand-in device: the path texture built
// from a path file, the colour-ramp rows and their binding, and the texture-set sampler state.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "d3d9/sim.h"
#include "effector/ColourRamps.h"
#include "effector/EffectDrawSets.h"
#include "effector/EffectEngineFixture.h"
#include "effector/EffectFileBuilder.h"
#include "effector/EffectFiles.h"
#include "effector/EffectLibraryScope.h"
#include "effector/PathTexture.h"
#include "engine/frontend/QxTexture.h"
#include "engine/vgpu/VirtualGPU.h"

namespace {

using effecttest::ScopedEffectLibrary;
using Effector::ColourRamps;
using Effector::PathTexture;

class EffectLookupTest : public effectortest::EngineDeviceTest {
protected:
  void TearDown() override {
    Effector::CBSO::Get().Reset();
    EngineDeviceTest::TearDown();
  }

  static float Texel(const PathTexture& t, uint32_t n) {
    auto* p = static_cast<const float*>(t.GetTexture()->Lock(0, 0, 0));
    const float f = p[4 * n];
    t.GetTexture()->Unlock();
    return f;
  }
  // Frame f of particle p of entry e gets e * 10000 + p * 100 + f in its first float.
  static void NumberFrames(std::vector<uint8_t>* pBlock) {
    const Effector::CBSO& bso = Effector::CBSO::Get();
    for (int32_t e = 0; e < bso.GetEntryCount(); ++e) {
      const int32_t nFrames = Effector::ReadI32(bso.GetEntry(e) + 8);
      for (int32_t p = 0; p < bso.GetParticleCount(e); ++p) {
        const size_t at = static_cast<size_t>(bso.GetParticle(e, p) - pBlock->data());
        for (int32_t f = 0; f < nFrames; ++f)
          effecttest::PutF(pBlock, at + 8 + 16 * static_cast<size_t>(f), static_cast<float>(e * 10000 + p * 100 + f));
      }
    }
  }
};

// A path entry of 3 keys of 8 values takes 24 texels, the keys from the last to the first; the
// next entry starts 24 further on; Bind puts the texture on vertex sampler 0.
TEST_F(EffectLookupTest, PathEntriesTakeTheirKeysFromTheLastOn) {
  ScopedEffectLibrary library;
  ASSERT_TRUE(library.IsOwn());
  PathTexture* t = PathTexture::GetInstance();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->GetTexture(), nullptr);
  std::vector<uint8_t> block = effecttest::BuildBso({{0x11, 3, 8}, {0x12, 2, 4}, {0x13, 0, 5}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(block.data(), block.size()));
  NumberFrames(&block);
  t->Build();
  EXPECT_EQ(t->GetFirstTexel(0), 0);
  EXPECT_EQ(t->GetFirstTexel(1), 24);
  EXPECT_EQ(t->GetFirstTexel(2), 32);
  EXPECT_EQ(t->GetTexelCount(), 32u);
  EXPECT_EQ(Texel(*t, 0), 200.0f);
  EXPECT_EQ(Texel(*t, 7), 207.0f);
  EXPECT_EQ(Texel(*t, 8), 100.0f);
  EXPECT_EQ(Texel(*t, 16), 0.0f);
  EXPECT_EQ(Texel(*t, 23), 7.0f);
  EXPECT_EQ(Texel(*t, 24), 10100.0f);
  EXPECT_EQ(Texel(*t, 28), 10000.0f);
  EXPECT_EQ(Texel(*t, 31), 10003.0f);
  EXPECT_EQ(Texel(*t, 32), 0.0f);
  t->Bind();
  EXPECT_NE(d3d9sim::BoundTexture(m_pDevice, D3DVERTEXTEXTURESAMPLER0), nullptr);
}

// More than 100 entries: the tables take the first 100; more texels than the texture holds: the
// rest is dropped, never written past the texture.
TEST_F(EffectLookupTest, PathFilesPastTheTablesOrTheTextureFillWhatFits) {
  ScopedEffectLibrary library;
  PathTexture* t = PathTexture::GetInstance();
  ASSERT_NE(t, nullptr);
  std::vector<effecttest::BsoEntry> entries;
  for (uint32_t i = 0; i < 120; ++i) entries.push_back({0x100 + i, 1, 2});
  std::vector<uint8_t> block = effecttest::BuildBso(entries);
  ASSERT_TRUE(Effector::CBSO::Get().Load(block.data(), block.size()));
  t->Build();
  EXPECT_EQ(t->GetTexelCount(), 200u);
  EXPECT_EQ(t->GetFirstTexel(99), 198);
  EXPECT_EQ(t->GetFirstTexel(100), 0);  // outside the table

  std::vector<uint8_t> big = effecttest::BuildBso({{0x1, 300, 1000}, {0x2, 1, 5}});
  ASSERT_TRUE(Effector::CBSO::Get().Load(big.data(), big.size()));
  NumberFrames(&big);
  t->Build();
  EXPECT_EQ(t->GetTexelCount(), PathTexture::kTexels);
  EXPECT_EQ(t->GetFirstTexel(1), static_cast<int32_t>(PathTexture::kTexels));
  // Key 299 first, so the last texel is frame 143 of key 37 (keys 299 to 38 fill 262000).
  EXPECT_EQ(Texel(*t, PathTexture::kTexels - 1), 3700.0f + 143.0f);
}

// Each ramp entry carries both curves at its own step and the next; the 2601st row overwrites
// row 0; row 2 binds at byte 2048 with stride 4.
TEST_F(EffectLookupTest, RampRowsCycleAndBindAtTheirOffset) {
  ScopedEffectLibrary library;
  ColourRamps& ramps = ColourRamps::Get();
  ASSERT_NE(ramps.GetBuffer(), nullptr);
  Effector::SKeyCurve rising{}, flat{}, full{};
  rising.v[0] = 0;
  rising.v[1] = 255;
  rising.t[0] = 0;
  rising.t[1] = 255;
  for (int i = 2; i < 16; ++i) rising.t[i] = 255, rising.v[i] = 255;
  for (int i = 0; i < 16; ++i) flat.v[i] = 128, flat.t[i] = static_cast<uint8_t>(i * 17), full.v[i] = 255,
                               full.t[i] = static_cast<uint8_t>(i * 17);
  auto row = [&](int32_t n) {
    auto* p = static_cast<const uint32_t*>(ramps.GetBuffer()->Lock(0, static_cast<uint32_t>(n) * 1024, 1024));
    std::vector<uint32_t> v(p, p + 256);
    ramps.GetBuffer()->Unlock();
    return v;
  };
  ramps.Reset();
  EXPECT_EQ(ramps.Add(rising, flat), 0);
  std::vector<uint32_t> r0 = row(0);
  for (int32_t i : {0, 100, 255}) EXPECT_EQ(r0[i], ColourRamps::Entry(rising, flat, i)) << i;
  const auto byte = [](const Effector::SKeyCurve& c, float x) {
    return static_cast<uint32_t>(Effector::EvalKeyCurve(c, x, 1.0f) * 255.0f);
  };
  const uint32_t e100 = byte(rising, 101.0f / 256.0f) | byte(flat, 100.0f / 256.0f) << 8 |
                        byte(rising, 100.0f / 256.0f) << 16 | byte(flat, 101.0f / 256.0f) << 24;
  EXPECT_EQ(r0[100], e100);
  EXPECT_EQ(r0[255], 0xFFu | 128u << 8 | 0xFFu << 16 | 128u << 24);  // x = 1 throughout
  EXPECT_EQ(r0[0] >> 16 & 0xFF, 0u);
  for (int32_t n = 1; n < 2600; ++n) ASSERT_EQ(ramps.Add(flat, flat), n);
  EXPECT_EQ(row(0), r0);
  EXPECT_EQ(ramps.Add(full, full), 0);  // the 2601st
  EXPECT_EQ(row(0), std::vector<uint32_t>(256, 0xFFFFFFFFu));
  EXPECT_EQ(ramps.GetNext(), 1);

  ramps.Bind(3, 2);
  const d3d9sim::StreamBinding s = d3d9sim::BoundStreamSource(m_pDevice, 3);
  EXPECT_NE(s.pBuffer, nullptr);
  EXPECT_EQ(s.uOffset, 2048u);
  EXPECT_EQ(s.uStride, 4u);
  ramps.Bind(3, 0x1000002);  // the row's low 24 bits
  EXPECT_EQ(d3d9sim::BoundStreamSource(m_pDevice, 3).uOffset, 2048u);
  EXPECT_EQ(Effector::PackColour(0x1AB, 0x2CD, 0x3EF, 0x12), 0x12ABCDEFu);
}

// Reset binds the fixed textures to samplers 0, 2, 4, 5 and 8 and sets the filters of 0, 4 and
// 5; the texture page follows byte 1 of a definition, rebound only when the kind changes.
TEST_F(EffectLookupTest, TextureSetResetBindsTheFixedTexturesAndFilters) {
  ASSERT_EQ(QxTextureInitialize(0, 64), 1);
  const uint32_t ids[] = {0x10009000u, 21u, 0x10009067u, 0x10009068u, 52u, 0x10009001u, 0x10009002u};
  for (uint32_t id : ids) ASSERT_EQ(QxTextureCreateFromData(nullptr, id, 4, 4, 129, 1, 61), 1) << id;
  auto native = [](uint32_t id) {
    IDirect3DBaseTexture9* p = nullptr;
    QxTextureGetNative(id, &p);
    return p;
  };
  Effector::CTextureSet set;
  EXPECT_EQ(set.GetCurrent(), Effector::CTextureSet::kNone);
  set.Reset();
  const DWORD samplers[] = {0, 2, 4, 5, 8};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(d3d9sim::BoundTexture(m_pDevice, samplers[i]), native(ids[i])) << i;
  EXPECT_NE(native(ids[0]), nullptr);
  EXPECT_EQ(set.GetCurrent(), 0);
  auto bias = [&](DWORD s) {
    const DWORD u = d3d9sim::SamplerState(m_pDevice, s, D3DSAMP_MIPMAPLODBIAS);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  };
  EXPECT_EQ(bias(0), -1.0f);
  EXPECT_EQ(bias(4), -13.0f);
  EXPECT_EQ(bias(5), -13.0f);
  for (DWORD s : {0u, 4u, 5u}) {
    EXPECT_EQ(d3d9sim::SamplerState(m_pDevice, s, D3DSAMP_MAGFILTER), DWORD{2}) << s;
    EXPECT_EQ(d3d9sim::SamplerState(m_pDevice, s, D3DSAMP_MINFILTER), DWORD{2}) << s;
  }
  EXPECT_EQ(d3d9sim::SamplerState(m_pDevice, 0, D3DSAMP_MIPFILTER), DWORD{2});

  uint8_t def[352] = {};
  def[1] = 2;
  set.BindTextureKind(def);
  EXPECT_EQ(d3d9sim::BoundTexture(m_pDevice, 0), native(0x10009002u));
  EXPECT_EQ(set.GetCurrent(), 2);
  m_pDevice->SetTexture(0, nullptr);
  set.UseTextureKind(def);  // the same kind: nothing bound
  EXPECT_EQ(d3d9sim::BoundTexture(m_pDevice, 0), nullptr);
  def[1] = 1;
  set.UseTextureKind(def);
  EXPECT_EQ(d3d9sim::BoundTexture(m_pDevice, 0), native(0x10009001u));
  def[1] = 9;  // any other kind: the 2048 page
  set.UseTextureKind(def);
  EXPECT_EQ(d3d9sim::BoundTexture(m_pDevice, 0), native(0x10009000u));
  EXPECT_EQ(set.GetCurrent(), 0);
  set.InitDefaults();
  EXPECT_EQ(set.GetCurrent(), Effector::CTextureSet::kNone);

  m_pDevice->SetTexture(0, nullptr);
  for (DWORD s : samplers) m_pDevice->SetTexture(s, nullptr);
  EXPECT_EQ(QxTextureReleaseGroup(61), 0);
  QxTextureFinalize();
}

}  // namespace
