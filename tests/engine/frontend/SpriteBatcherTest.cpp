// Sprite batching over the engine: the seven built-in shaders, the object transform with its
// pivot, the captured constants, placement of sprites and particles, particle colours,
// polygons, the forwarders, and two threads drawing through one batcher.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "core/math/QxViewState.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/ModelFixture.h"
#include "engine/frontend/OrderProbe.h"
#include "engine/frontend/QxSprite.h"
#include "engine/frontend/SpriteBatcher.h"
#include "engine/shader/ShaderParameter.h"
#include "engine/frontend/SpriteRequests.h"
#include "engine/shader/ShaderContext.h"

namespace {

using modeltest::ModelTest;
using QX::Shader::IShaderContext;
using QX::Shader::IShaderParameter;
using QX::Sprite::SpriteBatcher;

// What an executed request was built with, its captured values copied.
struct Seen {
  // The shader and texture are borrowed pointers, kept for comparison with the registered
  // contexts. Value also walks the shader's parameter lists, so the shader must still exist when a
  // test inspects the record.
  const IShaderContext* pShader = nullptr;
  const QX::Texture::ITextureContext* pTexture = nullptr;
  std::vector<uint8_t> values;
  // Holds the vertex count of a polygon request and stays 0 for sprites and particles.
  uint32_t nCount = 0;
};
// Guards the list while requests are being executed. The tests read the list without it, after
// CloseScene and after their drawing threads have been joined.
std::mutex g_seenLock;
std::vector<Seen> g_seen;

// Gives the length of the block a request carries for this shader. The cast is needed because
// GetParameterSize is not a const method.
uint32_t ValueBytes(const IShaderContext* p) {
  uint32_t n = 0;
  const_cast<IShaderContext*>(p)->GetParameterSize(&n);
  return n;
}

// Called for each executed request once Open has installed it. The three sprite request classes
// are told apart by dynamic_cast, and a request of another kind leaves without a record, so g_seen
// counts sprite work alone.
void Observe(const QX::Draw::IRequestBase* p) {
  Seen s;
  if (auto* r = dynamic_cast<const QX::Sprite::RequestSprite3d*>(p)) {
    s = Seen{r->m_pShader, r->m_pTexture, {}, 0};
    // Copies the bytes now, so a record does not depend on the request's memory after execution.
    s.values.assign(r->m_pValues, r->m_pValues + ValueBytes(r->m_pShader));
  } else if (auto* q = dynamic_cast<const QX::Sprite::RequestSpritePoly3d*>(p)) {
    s = Seen{q->m_pShader, q->m_pTexture, {}, q->m_nCount};
    s.values.assign(q->m_pValues, q->m_pValues + ValueBytes(q->m_pShader));
  } else if (auto* t = dynamic_cast<const QX::Sprite::RequestParticle3d*>(p)) {
    s = Seen{t->m_pShader, t->m_pTexture, {}, 0};
    s.values.assign(t->m_pValues, t->m_pValues + ValueBytes(t->m_pShader));
  } else {
    return;
  }
  std::lock_guard<std::mutex> g(g_seenLock);
  g_seen.push_back(std::move(s));
  orderprobe::Log().push_back('X');
}

// The captured value of a named parameter: the values follow the vertex, then the pixel list.
std::vector<float> Value(const Seen& s, const char* pszName) {
  auto* c = static_cast<const QX::Shader::ShaderContext*>(s.pShader);
  // Running byte offset into the captured block. It continues from the vertex list into the pixel
  // list, so the first pixel value starts after the sum of the vertex sizes.
  uint32_t nAt = 0;
  for (IShaderParameter* l : {c->GetVertexParameters(), c->GetPixelParameters()}) {
    for (IShaderParameter* p = l; p; p = p->GetNext()) {
      uint32_t n = 0;
      p->GetValueSize(&n);
      if (std::strcmp(p->GetName(), pszName) == 0) {
        std::vector<float> v(n / 4);
        std::memcpy(v.data(), s.values.data() + nAt, n);
        return v;
      }
      nAt += n;
    }
  }
  // An unknown name gives an empty vector. Tests that index the result check its size first.
  return {};
}

class SpriteTest : public ModelTest {
protected:
  void SetUp() override {
    ModelTest::SetUp();
    // The list is global and outlives each test, so it is emptied before a new one starts.
    g_seen.clear();
    // The 4 by 2 size comes back later as the expected textureSize of 4 2 0 0.
    MakeTexture(0x10000500, 52, 4, 2);
  }
  static void Open() {
    orderprobe::OpenScene();
    // Installed for each scene, so requests executed while it closes are recorded. Tests must draw
    // between Open and CloseScene and look at g_seen afterwards.
    QX::Draw::ExecutedRequestObserver().store(&Observe);
  }
  // A 10 by 20 sprite with unit scale. Pivot 4 adds no shift, so unless a test changes it the
  // position in the transform is the object's own. The colour has three different parts, which
  // would expose swapped channels.
  static QxSpriteObject Object(uint32_t nFlags = 0) {
    QxSpriteObject o{};
    o.fWidth = 10.0f;
    o.fHeight = 20.0f;
    o.fScaleX = o.fScaleY = 1.0f;
    o.nPivot = 4;
    o.fR = 0.25f;
    o.fG = 0.5f;
    o.fB = 0.75f;
    o.fA = 1.0f;
    o.nFlags = nFlags;
    o.nTextureId = 0x10000500;
    return o;
  }
};

std::vector<float> Rows(const D3DXMATRIX& m) { return std::vector<float>(&m.m[0][0], &m.m[0][0] + 16); }

void ExpectNear(const std::vector<float>& a, const std::vector<float>& b) {
  // ASSERT leaves this helper and not the calling test, but it does keep the loop from reading
  // past the shorter vector.
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_NEAR(a[i], b[i], 1e-5f) << "element " << i;
}

TEST_F(SpriteTest, SevenShadersExistAfterEngineStart) {
  // The flags say which optional parameters each shader has. Their absence is checked as well as
  // their presence, because all seven must have a transform but just one has a zOffset.
  const struct {
    uint32_t nId;
    bool bColor, bTextureSize, bZOffset;
  } shaders[] = {{0xFFFFFFF1, false, false, false}, {0xFFFFFFF2, false, false, false},
                 {0xFFFFFFF3, true, true, false},   {0xFFFFFFF4, true, true, false},
                 {0xFFFFFFF5, true, true, true},    {0xFFFFFFF6, false, true, false},
                 {0xFFFFFFF7, false, true, false}};
  for (const auto& s : shaders) {
    EXPECT_NE(QxShaderGetVertexShader(s.nId), nullptr) << std::hex << s.nId;
    EXPECT_NE(QxShaderGetPixelShader(s.nId), nullptr) << std::hex << s.nId;
    EXPECT_NE(QxShaderGetParameter(s.nId, "transform"), nullptr) << std::hex << s.nId;
    EXPECT_EQ(QxShaderGetParameter(s.nId, "color") != nullptr, s.bColor) << std::hex << s.nId;
    EXPECT_EQ(QxShaderGetParameter(s.nId, "textureSize") != nullptr, s.bTextureSize) << std::hex << s.nId;
    EXPECT_EQ(QxShaderGetParameter(s.nId, "zOffset") != nullptr, s.bZOffset) << std::hex << s.nId;
  }
  // The batcher numbers do not follow the shader ids: batcher 0 uses the fourth shader and batcher
  // 2 the third. Later tests rely on this mapping to tell which batcher made a request.
  EXPECT_EQ(GetSpriteBatcher0()->GetShaderId(), 0xFFFFFFF4u);
  EXPECT_EQ(GetSpriteBatcher1()->GetShaderId(), 0xFFFFFFF7u);
  EXPECT_EQ(GetSpriteBatcher2()->GetShaderId(), 0xFFFFFFF3u);
  EXPECT_EQ(GetSpriteBatcher3()->GetShaderId(), 0xFFFFFFF6u);
  EXPECT_EQ(GetSpriteBatcher4()->GetShaderId(), 0xFFFFFFF5u);
  for (uint32_t i = 0; i < QX::Sprite::kBatcherCount; ++i) EXPECT_TRUE(QX::Sprite::GetBatcher(i)->IsSetUp());
}

TEST_F(SpriteTest, PivotShiftsTheQuadBeforeScaleAndRotation) {
  // Pivot 0 moves the quad by half its size: 10 / 2 = 5 in x and -20 / 2 = -10 in y. At scale 2
  // the shift doubles to 10 and -20, which shows that it is applied before the scale. Pivot 8
  // gives the opposite signs.
  const struct {
    uint32_t nPivot;
    float fScale;
    float x, y;
  } cases[] = {{4, 1.0f, 0.0f, 0.0f}, {0, 1.0f, 5.0f, -10.0f}, {0, 2.0f, 10.0f, -20.0f}, {8, 1.0f, -5.0f, 10.0f}};
  for (const auto& c : cases) {
    g_seen.clear();
    Open();
    QxSpriteObject o = Object();
    o.nPivot = c.nPivot;
    o.fScaleX = o.fScaleY = c.fScale;
    // Without a projection the matrix can be read directly: elements 0 and 5 are the scaled size,
    // 12 and 13 the position.
    GetSpriteBatcher2()->DrawSprite(&o);  // world sprite: no projection
    orderprobe::CloseScene();
    ASSERT_EQ(g_seen.size(), 1u);
    const std::vector<float> t = Value(g_seen[0], "transform");
    ASSERT_EQ(t.size(), 16u);
    EXPECT_FLOAT_EQ(t[0], 10.0f * c.fScale);
    EXPECT_FLOAT_EQ(t[5], 20.0f * c.fScale);
    EXPECT_FLOAT_EQ(t[12], c.x) << "pivot " << c.nPivot;
    EXPECT_FLOAT_EQ(t[13], c.y) << "pivot " << c.nPivot;
  }
}

TEST_F(SpriteTest, CapturedValuesAreTransformTextureSizeAndColour) {
  QxSpriteObject o = Object(0x20);
  o.fX = 100.0f;
  o.fY = 50.0f;
  o.fZ = 0.5f;
  // A full turn is 0x10000, so 0x4000 is the 1.5707964 radians used in the expected matrix.
  o.nRotation = 0x4000;  // a quarter turn
  Open();
  GetSpriteBatcher0()->DrawSprite(&o);  // screen sprite
  EXPECT_EQ(orderprobe::CloseScene(), "O");
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].pShader, QxShaderGetContext(0xFFFFFFF4));
  EXPECT_EQ(g_seen[0].pTexture, QxTextureGetContext(0x10000500));
  D3DXMATRIX s, r, t, p, m;
  D3DXMatrixScaling(&s, 10.0f, 20.0f, 1.0f);
  D3DXMatrixRotationZ(&r, 1.5707964f);
  // y and z change sign. Screen y counts downwards while the projected y counts upwards.
  D3DXMatrixTranslation(&t, 100.0f, -50.0f, -0.5f);
  QX::QxViewStateGetProjection(&p);
  // Replaces the x and y parts so that pixels map to the range -1 to 1 with the origin at the top
  // left. For x = 100 that is 100 * 2 / 1280 - 1 = -0.84375.
  p.m[0][0] = 2.0f / 1280.0f;
  p.m[1][1] = 2.0f / 720.0f;
  p.m[3][0] = -1.0f;
  p.m[3][1] = 1.0f;
  // Direct3D's matrix helpers work with row vectors, so the factors stand in the order they take
  // effect: scale, rotate, translate, project. Another order would turn the position or scale it.
  D3DXMatrixMultiply(&m, &s, &r);
  D3DXMatrixMultiply(&m, &m, &t);
  D3DXMatrixMultiply(&m, &m, &p);
  // The matrix is compared with a tolerance as both sides go through rounded products. Texture
  // size and colour are passed through unchanged and must match exactly.
  ExpectNear(Value(g_seen[0], "transform"), Rows(m));
  EXPECT_EQ(Value(g_seen[0], "textureSize"), (std::vector<float>{4, 2, 0, 0}));
  EXPECT_EQ(Value(g_seen[0], "color"), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f}));
  // Without flag 0x20 the colour is white.
  g_seen.clear();
  o.nFlags = 0;
  Open();
  GetSpriteBatcher0()->DrawSprite(&o);
  orderprobe::CloseScene();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(Value(g_seen[0], "color"), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(SpriteTest, SpritesAndParticlesArePlacedByTheirFlags) {
  const struct {
    // Each letter is the placement the order probe reports. Sprites and particles read the same
    // bits differently: 0x801 gives F for a sprite but N for a particle, and 0x8001 gives S and F.
    // Bit 0x800 without bit 0 changes nothing, as the row 0x800 equals the row 0.
    uint32_t nFlags;
    const char* pszSprite;
    const char* pszParticle;
  } cases[] = {{0x0, "O", "O"},      {0x801, "F", "N"},   {0x1, "S", "S"},
               {0x8001, "S", "F"},   {0x800, "O", "O"},   {0x100000, "S", "S"}};
  for (const auto& c : cases) {
    QxSpriteObject o = Object(c.nFlags);
    Open();
    GetSpriteBatcher2()->DrawSprite(&o);
    EXPECT_EQ(orderprobe::CloseScene(), c.pszSprite) << std::hex << c.nFlags;
    QxParticle q{};
    q.fScaleX = q.fScaleY = 1.0f;
    q.nPivot = 4;
    Open();
    // The placement flags are an argument of the call; the particle's own flags are left at 0.
    GetSpriteBatcher4()->DrawParticles(&q, 1, 0x10000500, 4.0f, 4.0f, c.nFlags);
    EXPECT_EQ(orderprobe::CloseScene(), c.pszParticle) << std::hex << c.nFlags;
  }
}

TEST_F(SpriteTest, ObjectShaderFlagUsesTheObjectsShader) {
  QxSpriteObject o = Object(0x4000);
  // Batcher 0 normally draws with 0xFFFFFFF4, so finding 0xFFFFFFF3 in the request proves that
  // flag 0x4000 replaced it. The texture size is still filled in for the substituted shader.
  o.nShaderId = 0xFFFFFFF3;
  Open();
  GetSpriteBatcher0()->DrawSprite(&o);
  orderprobe::CloseScene();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(g_seen[0].pShader, QxShaderGetContext(0xFFFFFFF3));
  EXPECT_EQ(Value(g_seen[0], "textureSize"), (std::vector<float>{4, 2, 0, 0}));
}

TEST_F(SpriteTest, ParticleColours) {
  QxParticle q[2] = {};
  for (QxParticle& p : q) {
    p.fScaleX = p.fScaleY = 1.0f;
    p.nPivot = 4;
    p.fR = 0.5f;
    p.fG = 0.25f;
    p.fB = 0.125f;
    p.fA = 1.0f;
    // Starts away from 1, so a reset to white can be told from an untouched value.
    for (auto& c : p.afVertexColor) c[0] = c[1] = c[2] = c[3] = 0.5f;
  }
  // This particle's own flag protects its vertex colours, while the other one has none set.
  q[1].nFlags = 0x10000;
  Open();
  GetSpriteBatcher4()->DrawParticles(q, 2, 0x10000500, 4.0f, 4.0f, 0x20);
  orderprobe::CloseScene();
  ASSERT_EQ(g_seen.size(), 2u);
  // DrawParticles writes into the caller's array, so a caller that wants to keep its vertex
  // colours has to set 0x10000 on the particle.
  EXPECT_EQ(q[0].afVertexColor[3][2], 1.0f);  // reset to white
  EXPECT_EQ(q[1].afVertexColor[3][2], 0.5f);  // kept
  // Flag 0x20 of the call applies to both particles, so the first gets its own colour too although
  // its flags are 0.
  for (const Seen& s : g_seen) EXPECT_EQ(Value(s, "color"), (std::vector<float>{0.5f, 0.25f, 0.125f, 1.0f}));
  EXPECT_EQ(Value(g_seen[0], "zOffset"), (std::vector<float>{0, 0, 0, 0}));
  EXPECT_EQ(Value(g_seen[0], "textureSize"), (std::vector<float>{4, 2, 0, 0}));
  // Without 0x20 or 0x10000 the colour is white.
  g_seen.clear();
  q[0].nFlags = 0;
  Open();
  GetSpriteBatcher4()->DrawParticles(q, 1, 0x10000500, 4.0f, 4.0f, 0);
  orderprobe::CloseScene();
  ASSERT_EQ(g_seen.size(), 1u);
  EXPECT_EQ(Value(g_seen[0], "color"), (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(SpriteTest, ScreenPolygonFlipsZAndYAndForwardersReachTheirBatchers) {
  // A vertex is 12 floats, 48 bytes. The length variant below takes bytes, so 96 stands for 2
  // vertices, while the plain variant is given the count 3 itself.
  float vertices[3][12] = {};
  Open();
  QxSpriteDrawStrip(vertices, 3, 0x10000500, 0, 0, 0);
  QxSpriteDrawStripLength(vertices, 96, 0x10000500, 0, 0, 0);
  QxSpriteObject o = Object();
  QxSpriteDrawObject(&o);
  // The arguments take precedence over the object: its flags are 0 and its texture is 0x10000500,
  // yet the request is placed as F and uses texture 0xFFFFFFF0.
  QxSpriteDrawTexturedB(&o, 0x801, 0xFFFFFFF0, 0);
  EXPECT_EQ(orderprobe::CloseScene(), "OOOF");
  ASSERT_EQ(g_seen.size(), 4u);
  EXPECT_EQ(g_seen[0].pShader, QxShaderGetContext(0xFFFFFFF7));
  EXPECT_EQ(g_seen[0].nCount, 3u);
  EXPECT_EQ(g_seen[1].nCount, 2u);
  const std::vector<float> t = Value(g_seen[0], "transform");
  ASSERT_EQ(t.size(), 16u);
  EXPECT_FLOAT_EQ(t[0], 2.0f / 1280.0f);
  // The sign is opposite to the sprite projection above, so polygon vertices can be given in
  // screen coordinates with y counting down. Depth is negated in the same way in element 10.
  EXPECT_FLOAT_EQ(t[5], -2.0f / 720.0f);
  QX::QxMatrix p;
  QX::QxViewStateGetProjection(&p);
  EXPECT_FLOAT_EQ(t[10], -p.m[2][2]);
  EXPECT_FLOAT_EQ(t[12], -1.0f);
  EXPECT_FLOAT_EQ(t[13], 1.0f);
  // The shader shows the route: QxSpriteDrawObject goes to batcher 2, QxSpriteDrawTexturedB to
  // batcher 0 and the strips to batcher 1.
  EXPECT_EQ(g_seen[2].pShader, QxShaderGetContext(0xFFFFFFF3));
  EXPECT_EQ(g_seen[3].pShader, QxShaderGetContext(0xFFFFFFF4));
  EXPECT_EQ(g_seen[3].pTexture, QxTextureGetContext(0xFFFFFFF0));
}

TEST_F(SpriteTest, TwoThreadsDrawingNeverInterleaveValues) {
  constexpr int kPerThread = 200;
  Open();
  auto draw = [](int nThread) {
    // Each thread sets up a matrix stack of its own on its local memory. The identity on top makes
    // the captured position equal to the object's.
    alignas(16) float stack[8][16];
    QxMatrixInitStack(stack, 8);
    QX::QxMatrixIdentity();
    for (int i = 0; i < kPerThread; ++i) {
      QxSpriteObject o{};
      o.fWidth = o.fHeight = 1.0f;
      o.fScaleX = o.fScaleY = 1.0f;
      o.nPivot = 4;
      // Thread 1 uses 1000 to 1199 and thread 2 uses 2000 to 2199, so a position names both its
      // thread and its sprite.
      o.fX = static_cast<float>(nThread * 1000 + i);
      // The same number goes into the colour and the position. If two threads mixed their values
      // in one request, the two would differ.
      o.fR = o.fX;
      o.fG = static_cast<float>(nThread);
      o.nFlags = 0x20;
      o.nTextureId = 0x10000500;
      GetSpriteBatcher2()->DrawSprite(&o);
    }
  };
  std::thread a(draw, 1), b(draw, 2);
  a.join();
  b.join();
  // The scene is closed after both joins, so all 400 requests have been issued by then.
  orderprobe::CloseScene();
  ASSERT_EQ(g_seen.size(), 2u * kPerThread);
  int nFrom[3] = {0, 0, 0};
  for (const Seen& s : g_seen) {
    const std::vector<float> t = Value(s, "transform"), c = Value(s, "color");
    ASSERT_EQ(t.size(), 16u);
    ASSERT_EQ(c.size(), 4u);
    // Exact comparison works because these whole numbers are exact as floats and the transform
    // adds no shift or projection.
    EXPECT_EQ(c[0], t[12]);  // colour and position of one object
    EXPECT_EQ(static_cast<int>(t[12]) / 1000, static_cast<int>(c[1]));
    // The remainder keeps the index inside the three counters even if a wrong thread number turns
    // up.
    ++nFrom[static_cast<int>(c[1]) % 3];
  }
  EXPECT_EQ(nFrom[1], kPerThread);
  EXPECT_EQ(nFrom[2], kPerThread);
}

// Two threads drawing through two different batchers, 100 frames: every request of both is
// executed once, each with the values of its own object.
TEST_F(SpriteTest, TwoThreadsOnTwoBatchersLoseNoRequest) {
  constexpr int kPerThread = 200;
  for (int nFrame = 0; nFrame < 100; ++nFrame) {
    g_seen.clear();
    Open();
    // Start barrier as in the loader test: neither thread draws until both have set up their
    // matrix stacks.
    std::atomic<int> nReady{0};
    auto draw = [&](SpriteBatcher* pBatcher, int nThread) {
      alignas(16) float stack[8][16];
      QxMatrixInitStack(stack, 8);
      QX::QxMatrixIdentity();
      ++nReady;
      while (nReady.load() < 2) {
      }
      for (int i = 0; i < kPerThread; ++i) {
        // Flag 0x20 is needed here, as without it the colour would be white and the sprite and
        // thread numbers in it would be lost.
        QxSpriteObject o = Object(0x20);
        o.fR = static_cast<float>(i);
        o.fG = static_cast<float>(nThread);
        pBatcher->DrawSprite(&o);
      }
    };
    // The batchers have different shaders, so each request shows its batcher by the shader and its
    // thread by the colour. The loop below checks that the two agree.
    std::thread a(draw, GetSpriteBatcher2(), 1), b(draw, GetSpriteBatcher0(), 2);
    a.join();
    b.join();
    orderprobe::CloseScene();
    ASSERT_EQ(g_seen.size(), 2u * kPerThread) << nFrame;
    // Slot 0 stays unused, so the thread numbers 1 and 2 can serve as indices directly.
    std::vector<int> seen[3] = {std::vector<int>(kPerThread), std::vector<int>(kPerThread),
                                std::vector<int>(kPerThread)};
    for (const Seen& s : g_seen) {
      const std::vector<float> c = Value(s, "color");
      ASSERT_EQ(c.size(), 4u);
      const int nThread = static_cast<int>(c[1]);
      // Checked before the number is used as an index. The sprite number goes through at(), which
      // throws on a value outside 0 to 199.
      ASSERT_TRUE(nThread == 1 || nThread == 2);
      EXPECT_EQ(s.pShader, QxShaderGetContext(nThread == 1 ? 0xFFFFFFF3 : 0xFFFFFFF4));
      ++seen[nThread].at(static_cast<size_t>(c[0]));
    }
    // A total of 400 could hide one lost request behind one executed twice, so each sprite of each
    // thread must have been seen exactly once.
    for (int t = 1; t <= 2; ++t)
      for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], 1) << "thread " << t << " sprite " << i;
  }
}

}  // namespace
