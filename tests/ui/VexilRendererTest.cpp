// The movie renderer: colours, state words and blend bits, the button overrides, the replay bar,
// the filter image, texture replacement, texts through the movie text manager, and the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "audiokit/cuesheet.h"
#include "audiokit/sim.h"
#include "com/com.h"
#include "core/NameHash.h"
#include "d3d9/d3dx9math.h"
#include "engine/frontend/BackBufferPixel.h"
#include "d3d9/sim.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxMatrix.h"
#include "game/mission/ReplayManager.h"
#include "render/RenderPass.h"
#include "sound/PlatformSound.h"
#include "sound/Sound.h"
#include "ui/UICtrlACSelect.h"
#include "ui/HudRenderer.h"
#include "ui/UICtrl.h"
#include "ui/online/UICtrlOnline.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UIDrawContext.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"
#include "ui/UiTestPackages.h"
#include "ui/UiTestTextSetup.h"
#include "ui/VexilData.h"
#include "ui/VexilMovie.h"
#include "ui/VexilRenderer.h"
#include "ui/VexilTextManager.h"
#include "vxbmovie/VxbWriter.h"
#include "xaudio2/sim.h"

namespace {

// The root places, in depth order: the buttons "ac_color2", "btn_filter", "replay_bar" and
// "hidden", the clip "ac_color" (all showing a triangle of colour 0, u and v 0 to 1), and the
// text field "Hello@SmallFont" moved to (500, 300).
const char* const kMovie = R"(header
chunk StringTable
  u32 9
  str ""
  str "Hello@SmallFont"
  str "ac_color2"
  str "btn_filter"
  str "replay_bar"
  str "hidden"
  str "ac_color"
  str "field"
  str "f"
chunk ColorTable
  u32 1
  i16 128 64 32 256
chunk MatrixTable
  u32 1
  f32 1 0 0 1 500 300
chunk RectTable
  u32 1
  f32 0 0 100 20
chunk FontTable
  u32 1
  u32 0 8 0 0
  bytes 00 00 00 00
chunk ContentBegin
  u32 0
chunk MovieProperties
  u32 0 0 0
  u32 5
  u32 0
  u32 5
  u16 0 0
  f32 30 0 0 1280 720
chunk DefinitionCounts
  u32 1 1 2 0 1 0 0 0
chunk DefineShape
  u32 1 0 0 0 1
chunk ShapeMesh
  u32 0
  u16 0 3
  u32 3
  f32 0 0 0 0  10 0 1 0  10 10 1 1
  u16 0 1 2
chunk DefineButton
  u32 2 0 -1 -1
  u8 0 0
  u16 1
  u32 1 0
chunk ButtonRecord
  u32 1 -1 -1 -1
  u16 0 0 8 0
chunk DefineSprite
  u32 3 0 0 0 1 0
  u16 1 0
chunk ShowFrame
  u32 0 1
chunk PlaceObject
  u32 1 1 0 -1
  u16 1 0 0 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk DefineEditText
  u32 4 0 1 0 0 0 0 0
  u8 0 0
  u16 0
  u8 0 0 0 0 0 0 0 0
  f32 12 0 0 0 2
chunk DefineSprite
  u32 5 0 0 0 1 0
  u16 6 0
chunk ShowFrame
  u32 0 6
chunk PlaceObject
  u32 2 1 0 2
  u16 1 0 0 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk PlaceObject
  u32 2 2 0 3
  u16 1 0 1 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk PlaceObject
  u32 2 3 0 4
  u16 1 0 2 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk PlaceObject
  u32 2 4 0 5
  u16 1 0 3 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk PlaceObject
  u32 3 5 0 6
  u16 1 0 4 0 0
  u8 0 0
  u32 -1 -1 -1 0 0
chunk PlaceObject
  u32 4 6 0 7
  u16 1 0 5 0 0
  u8 0 0
  u32 0 -1 -1 0 0
chunk End
)";

uitest::Bytes MovieHeader() {
  uitest::Bytes b{'V', 'X', 'R', ' '};
  for (int32_t v : {0, 0, 0, 1, -1}) uitest::Put32(b, static_cast<uint32_t>(v));
  return b;
}

// A replay whose playback is at a set progress.
class FixedReplay : public COrv7ReplayManager {
public:
  float GetPlaybackProgress() const override { return fProgress; }
  float fProgress = 0.5f;
};

// Hides "hidden", gives "btn_filter" texture 7 and keeps the others untextured.
class Provider : public COrv7VexilTexReplace {
public:
  int32_t GetReplacement(const char* pszName, SOrv7VexilTexRef* pRef) override {
    names.push_back(pszName);
    if (std::strcmp(pszName, "hidden") == 0) return 0;
    if (std::strcmp(pszName, "btn_filter") == 0) {
      pRef->nTexture = 7;
      pRef->afRect[2] = pRef->afRect[3] = 64.0f;
    }
    return 1;
  }
  std::vector<std::string> names;
};

struct Draw {
  uint32_t uSize, uCount, uFlags, uTexture, uColour;
  std::vector<float> xy;             // positions
  std::vector<uint16_t> st;          // texels of textured vertices
  float fTx, fTy;                    // the constants' translation
};

class VexilRendererTest : public ::testing::Test {
protected:
  void SetUp() override {
    COrv7UIMemory::Initialize();
    COrv7VexilRenderer::ResetState();
    ui.Initialize(1);
    setup = std::make_unique<uitest::TextSetup>();
    ASSERT_TRUE(setup->Ok());
    COrv7VexilTextManager::GetInstance().SetSources(&setup->list, &setup->fonts, &setup->styles);
    QxMatrixGet(&saved);
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    QxMatrixSet(&m);
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(vxbmovie::BuildMovie(kMovie, bytes, &error)) << error;
    package = std::make_unique<uitest::LoadedPackage>(uitest::Package({uitest::Item(MovieHeader()), uitest::Item(bytes)}));
    ASSERT_TRUE(package->ok);
    ASSERT_EQ(data.Load(&package->node, -1), 0);
    list.SetMemory(GetUIMemoryBinding());
    const int32_t nId = list.Create(&data, 1, 0, nullptr);
    ASSERT_GT(nId, 0);
    movie = list.FindById(nId);
    list.StepAll();
  }
  void TearDown() override {
    list.DestroyAll();
    COrv7ReplayManager::SetInstance(nullptr);
    QxMatrixSet(&saved);
    ui.Finalize();
    setup.reset();
    COrv7VexilRenderer::ResetState();
    COrv7UIMemory::Release();
  }
  std::vector<Draw> Render() {
    context.Clear();
    movie->Draw(&context);
    std::vector<Draw> out;
    for (const auto& b : context.GetBatches()) {
      Draw d{b.uVertexSize, b.uVertexCount, b.uFlags, b.uTexture, 0, {}, {}, b.afConstants[12], b.afConstants[13]};
      const uint8_t* v = context.GetVertices(b);
      std::memcpy(&d.uColour, v + 8, 4);
      for (uint32_t i = 0; i < b.uVertexCount; ++i) {
        float xy[2];
        std::memcpy(xy, v + i * b.uVertexSize, 8);
        d.xy.insert(d.xy.end(), xy, xy + 2);
        if (b.uVertexSize == 16) {
          uint16_t st[2];
          std::memcpy(st, v + i * 16 + 12, 4);
          d.st.insert(d.st.end(), st, st + 2);
        }
      }
      out.push_back(d);
    }
    return out;
  }

  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  std::unique_ptr<uitest::TextSetup> setup;
  std::unique_ptr<uitest::LoadedPackage> package;
  COrv7VexilData data;
  COrv7VexilMovieList list;
  COrv7VexilMovie* movie = nullptr;
  COrv7UIDrawContext context;
  D3DXMATRIX saved;
};

// Colour 0 of the movie, (128, 64, 32, 256), under the identity colour transform.
constexpr uint32_t kShapeColour = 0xFF7F3F1Fu;

TEST(VexilRendererMath, ColourChannelsAreTruncatedClampedProducts) {
  struct Case {
    int16_t f, m, a;
    uint32_t u;
  } kCases[] = {
      {256, 256, 0, 255}, {128, 256, 0, 127}, {128, 128, 0, 63}, {256, 256, 256, 255}, {0, 256, 128, 127},
      {512, 256, 0, 255}, {-64, 256, 0, 0},   {128, 256, -50, 127}, {200, 256, 100, 255}, {17, 256, 0, 16},
  };
  for (const Case& c : kCases) EXPECT_EQ(COrv7VexilRenderer::Channel(c.f, c.m, c.a), c.u) << c.f << " " << c.m << " " << c.a;
}

TEST(VexilRendererMath, StateWordsAndBlendBits) {
  COrv7VexilRenderer::ResetState();
  const struct {
    int32_t nMode;
    uint32_t uBits;
  } kBlend[] = {{0, 1}, {1, 1}, {3, 4}, {5, 1}, {8, 2}, {9, 3}, {10, 5}, {14, 1}};
  for (const auto& b : kBlend) EXPECT_EQ(COrv7VexilRenderer::BlendBits(b.nMode), b.uBits) << b.nMode;
  COrv7VexilRenderer r;
  EXPECT_EQ(r.StateWord(), 0x11u);
  r.BeginMask();
  EXPECT_EQ(r.StateWord(), 0x211u);
  r.BeginMasked();
  EXPECT_EQ(r.StateWord(), 0x611u);
  r.EndMask();
  EXPECT_EQ(r.StateWord(), 0x411u);
  r.EndMasked();
  // Nested scopes take the outermost mode; popping the last one returns to normal blending.
  r.PushBlendMode(8);
  r.PushBlendMode(3);
  EXPECT_EQ(r.StateWord(), 0x12u);
  EXPECT_EQ(r.GetBlendDepth(), 2);
  r.PopBlendMode();
  EXPECT_EQ(r.GetBlendMode(), 8);
  r.PopBlendMode();
  EXPECT_EQ(r.StateWord(), 0x11u);
  r.PopBlendMode();  // unbalanced: stays at depth 0
  EXPECT_EQ(r.GetBlendDepth(), 0);
  COrv7VexilRenderer::ResetState();
}

TEST_F(VexilRendererTest, ShapesAndTheTextFieldDrawThroughTheContext) {
  const std::vector<Draw> d = Render();
  ASSERT_EQ(d.size(), 5u + 5u);  // five fills, then "Hello"
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(d[i].uSize, 12u);
    EXPECT_EQ(d[i].uCount, 3u);
    EXPECT_EQ(d[i].uColour, kShapeColour);
    EXPECT_EQ(d[i].uFlags, 0x11u);
  }
  EXPECT_EQ(d[0].xy, (std::vector<float>{0, 0, 10, 0, 10, 10}));
  // The field's text in the style SmallFont, coloured by the field, at the field's place.
  for (size_t i = 5; i < 10; ++i) {
    EXPECT_EQ(d[i].uSize, 16u);
    EXPECT_EQ(d[i].uColour, 0xFF7F3F1Fu);
    EXPECT_EQ(d[i].fTx, 500.0f);
    EXPECT_EQ(d[i].fTy, 300.0f);
    EXPECT_EQ(d[i].uTexture, 0u);  // the test font has no atlas
  }
  // Without a context nothing draws.
  COrv7UIDrawContext* pNone = nullptr;
  movie->GetRenderer().SetContext(pNone);
  movie->GetRenderer().DrawTriangles(0, nullptr, 0, nullptr, nullptr);
}

TEST_F(VexilRendererTest, ControllerColoursApplyOnlyInsideButtons) {
  auto* pSelect = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(pSelect, nullptr);
  // "ac_color2" is the second colour in use of the scheme being edited.
  uint32_t* pColour = pSelect->m_colorInfo.m_block.auColour;
  pColour[0] = 0x11223300u;
  pColour[2] = 0x80402000u;
  std::vector<Draw> d = Render();
  ASSERT_GE(d.size(), 5u);
  // R, G, B from the packed colour as 8.8 values: 128/256, 64/256, 32/256.
  EXPECT_EQ(d[0].uColour, 0xFF7F3F1Fu);
  pColour[2] = 0xFF000000u;
  d = Render();
  EXPECT_EQ(d[0].uColour, 0xFFFE0000u);
  EXPECT_EQ(d[4].uColour, kShapeColour);  // the clip of that name keeps its own colour
  // A colour slot out of use gives no colour.
  pColour[0] = pColour[2] = 0;
  d = Render();
  EXPECT_EQ(d[0].uColour, kShapeColour);
  pColour[2] = 0xFF000000u;
  ui.ReleaseCtrl(4);
  d = Render();
  EXPECT_EQ(d[0].uColour, kShapeColour);
}

TEST_F(VexilRendererTest, AControllerColourOfOneHidesTheFillByItsAlpha) {
  auto* pSelect = static_cast<COrv7UICtrlACSelect*>(ui.CreateCtrl(4));
  ASSERT_NE(pSelect, nullptr);
  // A missile palette of one colour and no missiles listed: palette entry 00 lies before the list (1).
  static const uint32_t kPalette[1] = {0x80402000u};
  pSelect->m_colorInfo.m_pMissilePalette = kPalette;
  pSelect->m_colorInfo.m_nMissilePaletteSize = 1;
  pSelect->m_colorInfo.m_nMissileCount = 0;
  COrv7VexilRenderer& r = movie->GetRenderer();
  const int16_t anFill[4] = {256, 256, 256, 256};
  struct Case {
    const char* pszName;
    int16_t anWant[4];
    bool bOverridden;
  } kCases[] = {{"mssl_palette00", {0, 0, 0, 0}, true},
                {"mssl_color", {0x80, 0x40, 0x20, 256}, true},
                {"other", {256, 256, 256, 256}, false}};
  for (const Case& c : kCases) {
    r.SetFill(nullptr, -1, anFill, false);
    EXPECT_EQ(r.ApplyOverrides(c.pszName), 1) << c.pszName;
    EXPECT_EQ(std::vector<int16_t>(r.GetFillColour(), r.GetFillColour() + 4),
              std::vector<int16_t>(c.anWant, c.anWant + 4)) << c.pszName;
    EXPECT_EQ(r.IsColourOverridden(), c.bOverridden) << c.pszName;
  }
  pSelect->m_colorInfo.m_pMissilePalette = nullptr;
  ui.ReleaseCtrl(4);
}

TEST_F(VexilRendererTest, ReplayBarIsDrawnFromTheReplaysProgress) {
  // No replay: the button draws its own shape.
  std::vector<Draw> d = Render();
  EXPECT_EQ(d[2].uCount, 3u);
  FixedReplay replay;
  COrv7ReplayManager::SetInstance(&replay);
  d = Render();
  ASSERT_GE(d.size(), 3u);
  EXPECT_EQ(d[2].uSize, 12u);
  ASSERT_EQ(d[2].uCount, 6u);
  EXPECT_EQ(d[2].uFlags, 0x11u);
  EXPECT_EQ(d[2].uColour, 100u << 24 | 0x049B12u);
  EXPECT_EQ(d[2].fTx, 128.0f);
  EXPECT_EQ(d[2].fTy, 625.0f);
  // 512 x 17 pixels from (0, 0), shifted by half a pixel.
  EXPECT_EQ(d[2].xy, (std::vector<float>{-0.5f, -0.5f, -0.5f, 16.5f, 511.5f, 16.5f, -0.5f, -0.5f, 511.5f, 16.5f,
                                         511.5f, -0.5f}));
  replay.fProgress = 1.0f;
  EXPECT_EQ(Render()[2].xy[4], 1024.5f);
  // Only while the in-game menu's controller lives.
  ui.ReleaseCtrl(6);
  EXPECT_EQ(Render()[2].uCount, 3u);
}

TEST_F(VexilRendererTest, FilterButtonShowsTexture52WhileSlot25IsOn) {
  const bool bOwnPass = COrv7RenderPass::GetInstance() == nullptr;
  COrv7RenderPass* pPass = bOwnPass ? COrv7RenderPass::Create() : COrv7RenderPass::GetInstance();
  ASSERT_NE(pPass, nullptr);
  const bool bWasOn = pPass->IsEventEnabled(25);
  pPass->DisableEvent(25);
  EXPECT_EQ(Render()[1].uSize, 12u);
  pPass->EnableEvent(25);
  const std::vector<Draw> d = Render();
  EXPECT_EQ(d[1].uSize, 16u);
  EXPECT_EQ(d[1].uTexture, 52u);
  // u, v 0..1 across the texel rectangle (320, 180, 320, 180).
  EXPECT_EQ(d[1].st, (std::vector<uint16_t>{320, 180, 640, 180, 640, 360}));
  if (!bWasOn) pPass->DisableEvent(25);
  if (bOwnPass) COrv7RenderPass::Destroy();
}

TEST_F(VexilRendererTest, TextureReplacementDecidesTheButtonFills) {
  Provider provider;
  movie->SetTexReplace(&provider);
  const std::vector<Draw> d = Render();
  // "hidden" is not drawn; the clip's fill is not a button's and is not asked.
  ASSERT_EQ(d.size(), 4u + 5u);
  EXPECT_EQ(provider.names, (std::vector<std::string>{"ac_color2", "btn_filter", "replay_bar", "hidden"}));
  EXPECT_EQ(d[1].uTexture, 7u);
  EXPECT_EQ(d[1].st, (std::vector<uint16_t>{0, 0, 64, 0, 64, 64}));
  EXPECT_EQ(d[3].uColour, kShapeColour);  // the clip
  movie->SetTexReplace(nullptr);
}

// The online lobby's image of "ac_color2": texture 9, texels (10, 20, 30, 40), on screen at
// (100, 200), 50 x 60.
class LobbyImages : public COrv7UICtrlOnline {
public:
  int32_t GetTextureReference(const char* pszName, SOrv7VexilTexRef* pRef) override {
    if (std::strcmp(pszName, "ac_color2") != 0) return 0;
    pRef->nTexture = 9;
    const float afRect[4] = {10.5f, 20.0f, 30.0f, 40.75f}, afDest[4] = {100.0f, 200.0f, 50.0f, 60.0f};
    std::memcpy(pRef->afRect, afRect, sizeof(afRect));
    std::memcpy(pRef->afDest, afDest, sizeof(afDest));
    return 1;
  }
};

TEST_F(VexilRendererTest, TheLobbysImageCoversItsDestinationRectangle) {
  auto* pLobby = new (COrv7UIMemory::Alloc(sizeof(LobbyImages))) LobbyImages;
  ASSERT_TRUE(ui.GetCtrlManager().AddCtrl(pLobby));
  std::vector<Draw> d = Render();
  ASSERT_GE(d.size(), 2u);
  EXPECT_EQ(d[0].uSize, 16u);
  ASSERT_EQ(d[0].uCount, 6u);
  EXPECT_EQ(d[0].uTexture, 9u);
  EXPECT_EQ(d[0].uColour, kShapeColour);
  // The glyph quad's corners: top-left, bottom-left, bottom-right, top-left, bottom-right,
  // top-right; texels truncated.
  EXPECT_EQ(d[0].xy, (std::vector<float>{99.5f, 199.5f, 99.5f, 259.5f, 149.5f, 259.5f, 99.5f, 199.5f, 149.5f, 259.5f,
                                         149.5f, 199.5f}));
  EXPECT_EQ(d[0].st, (std::vector<uint16_t>{10, 20, 10, 60, 40, 60, 10, 20, 40, 60, 40, 20}));
  EXPECT_EQ(d[1].uSize, 12u);  // the other buttons keep their shapes
  EXPECT_EQ(ui.ReleaseCtrl(7), 1);
  EXPECT_EQ(Render()[0].uCount, 3u);
}

TEST_F(VexilRendererTest, MovieSoundsPlayTheirCues) {
  const struct {
    int32_t nIndex, nCue;
  } kCues[] = {{0, 0}, {6, 36}, {15, 16}, {23, 0}, {25, 36}, {32, 139}, {36, 37}, {37, -1}, {-1, -1}};
  for (const auto& c : kCues) EXPECT_EQ(COrv7VexilSound::CueOf(c.nIndex), c.nCue) << c.nIndex;
  COrv7VexilSound::PlaySe(32);  // no sound manager: nothing
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  xaudio2sim::Reset();
  audiokitsim::SetBufferingExecutions(1);
  ASSERT_EQ(SoundStartup(), 1);
  COrv7Sound* pSound = GetSoundManager();
  std::vector<audiokit::CueDesc> cues;
  for (int32_t id : {139, 16}) cues.push_back({id, "cue" + std::to_string(id), -1, 0, 0, 0});
  const std::vector<uint8_t> sheet = audiokit::WriteCueSheet(cues);
  ASSERT_EQ(pSound->LoadBank(sheet.data(), static_cast<uint32_t>(sheet.size()), 0), 1);
  COrv7VexilSound::PlaySe(32);
  COrv7VexilSound::PlaySe(15);
  COrv7VexilSound::PlaySe(99);
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 139), 1);
  EXPECT_EQ(pSound->GetCuePlayingCount(0, 16), 1);
  COrv7Sound::Shutdown();
  audiokitsim::ClearFiles();
  xaudio2sim::Reset();
  CoUninitialize();
}

}  // namespace

namespace {

// The whole chain on the reference device: a UI package's font and styles register with the UI
// manager, its movie plays in the UI manager's movie list, and the render pass's UI events draw
// the movie through its renderer and the text manager into the render core, whose rasterizer
// fills the back buffer.
class VexilMovieDrawTest : public ::testing::Test {
protected:
  void SetUp() override {
    host = enginetest::InstallTestHost();
    d3d9sim::SetReference(true);
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    ASSERT_EQ(QxDrawInitRequestArena(0x100000), 1);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    ASSERT_EQ(COrv7RenderPass::GetInstance(), nullptr);
    pass = COrv7RenderPass::Create();
    ASSERT_NE(pass, nullptr);
    COrv7UIMemory::Initialize();
    ui.Initialize(1);
    QxMatrixGet(&saved);
  }
  void TearDown() override {
    QxMatrixSet(&saved);
    ui.GetMovieList().DestroyAll();
    ui.Finalize();
    COrv7UIManager::SetAccumulator(0.0f);
    COrv7UIMemory::Release();
    COrv7RenderPass::Destroy();
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete host;
    d3d9sim::SetReference(false);
  }
  static uint32_t Pixel(int x, int y) { return enginetest::BackBufferPixel(x, y); }
  enginetest::TestHost* host = nullptr;
  COrv7RenderPass* pass = nullptr;
  COrv7UIManager& ui = COrv7UIManager::GetInstance();
  D3DXMATRIX saved;
};

TEST_F(VexilMovieDrawTest, AMovieTextFieldReachesTheBackBuffer) {
  std::vector<uint8_t> movie;
  std::string error;
  ASSERT_TRUE(vxbmovie::BuildMovie(kMovie, movie, &error)) << error;
  uitest::LoadedPackage pkg(uitest::Package(
      {uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}),
       uitest::Item(uitest::TextStyles()), uitest::Package({uitest::Item(MovieHeader()), uitest::Item(movie)})}));
  ASSERT_TRUE(pkg.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 3), 1);
  EXPECT_EQ(ui.GetFonts().GetCount(), 1);
  EXPECT_GT(ui.GetStyles().GetCount(), 0);
  COrv7VexilData* pData = nullptr;
  for (uint32_t i = 0; i < ui.GetDataManager().GetCount(); ++i)
    if (ui.GetDataManager().GetAt(i)->GetType() == COrv7VexilData::kType)
      pData = static_cast<COrv7VexilData*>(ui.GetDataManager().GetAt(i));
  ASSERT_NE(pData, nullptr);
  ASSERT_GT(ui.GetMovieList().Create(pData, 1, 0, nullptr), 0);
  ui.Advance(0.05f);  // one movie step

  ASSERT_EQ(QxSystemGetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  QxDrawBeginScene();
  for (uint32_t uSlot : {63u, 64u, 66u}) pass->PeekEvent(uSlot)->Execute(0);
  QxDrawEndScene();
  QxSystemPresent();
  QxDrawWaitIdle();
  EXPECT_EQ(ui.GetMovieBatchCount(), 5u + 5u);  // five fills and "Hello"
  // The triangle of the first button and the field's 'H' at (500, 300): 8 x 12 pixels from the
  // baseline's ascent, in the field's colour.
  EXPECT_EQ(Pixel(8, 2), 0x7F3F1Fu);
  EXPECT_EQ(Pixel(2, 8), 0x000000u);
  EXPECT_EQ(Pixel(504, 318), 0x7F3F1Fu);
  EXPECT_EQ(Pixel(509, 318), 0x000000u);  // between 'H' and 'e'
  EXPECT_EQ(Pixel(514, 318), 0x7F3F1Fu);
  EXPECT_EQ(Pixel(504, 306), 0x000000u);
  ui.UnloadUIData(3);
  EXPECT_EQ(ui.GetFonts().GetCount(), 0);
}

// A text field keyed by a reveal label in the real UI: the movie's message 401 plays it out
// through the basis controller, and the field the renderer draws is the one that disappears.
TEST_F(VexilMovieDrawTest, AMoviesPlayOutRequestRunsItsDrawnFieldOut) {
  std::string source = kMovie;
  const std::string from = "str \"Hello@SmallFont\"";
  source.replace(source.find(from), from.size(), "str \"REVEAL\"");
  std::vector<uint8_t> movie;
  std::string error;
  ASSERT_TRUE(vxbmovie::BuildMovie(source.c_str(), movie, &error)) << error;
  uitest::LoadedPackage pkg(uitest::Package(
      {uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}),
       uitest::Item(uitest::TextStyles()), uitest::Item(uitest::TextLabels()),
       uitest::Package({uitest::Item(MovieHeader()), uitest::Item(movie)})}));
  ASSERT_TRUE(pkg.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 3), 1);
  COrv7VexilData* pData = nullptr;
  for (uint32_t i = 0; i < ui.GetDataManager().GetCount(); ++i)
    if (ui.GetDataManager().GetAt(i)->GetType() == COrv7VexilData::kType)
      pData = static_cast<COrv7VexilData*>(ui.GetDataManager().GetAt(i));
  ASSERT_NE(pData, nullptr);
  ASSERT_NE(ui.CreateCtrl(1), nullptr);
  const uint32_t h = ui.LoadMovie(pData->GetId(), 0, nullptr, 0);
  ASSERT_NE(ui.FindMovie(h), nullptr);
  // One 60 Hz frame: the UI's update, then its render events; the glyphs drawn besides the fills.
  auto frame = [&] {
    ui.Advance(1.0f / 60.0f);
    QxDrawBeginScene();
    for (uint32_t uSlot : {63u, 64u, 66u}) pass->PeekEvent(uSlot)->Execute(0);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawWaitIdle();
    return int32_t(ui.GetMovieBatchCount()) - 5;
  };
  // "ABCDE" at 20 glyphs a second: whole after a quarter of a second.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(frame(), 5);
  SUIMovieValue arg = SUIMovieValue::String("REVEAL");
  ui.DispatchMovieMessage(h, 401, nullptr, 1, &arg);
  COrv7VexilTextManager& texts = COrv7VexilTextManager::GetInstance();
  EXPECT_EQ(texts.PlayTextOut("REVEAL", ui.GetPlayerMovie(ui.FindMovie(h))), 1);
  std::vector<int32_t> shown;
  for (int i = 0; i < 30; ++i) shown.push_back(frame());
  EXPECT_LT(shown[5], 5);
  EXPECT_EQ(shown.back(), 0);
  EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()));
  EXPECT_EQ(texts.PlayTextOut("REVEAL", ui.GetPlayerMovie(ui.FindMovie(h))), 0);
  ui.ReleaseCtrl(1);
  ui.UnloadUIData(3);
}

// The end credits inside their movie: message 2600 from a playing movie marks it, and the
// movie's draw in the UI's render events draws the credits through the end-credits controller.
TEST_F(VexilMovieDrawTest, TheCreditsDrawInsideTheMovieThatStartedThem) {
  std::vector<uint8_t> movie;
  std::string error;
  ASSERT_TRUE(vxbmovie::BuildMovie(kMovie, movie, &error)) << error;
  uitest::LoadedPackage pkg(uitest::Package(
      {uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}),
       uitest::Item(uitest::TextStyles()), uitest::Package({uitest::Item(MovieHeader()), uitest::Item(movie)})}));
  uitest::Bytes record = {'C', 'P', 'M', 0};
  for (int32_t v : {1, 1, 40, 10, 1, 1, 1, 4, 16}) uitest::Put32(record, uint32_t(v));
  for (int32_t v : {0, 1, 0x01010101, 0}) uitest::Put32(record, uint32_t(v));
  // The credits carry their own font, "Credits", which their line's style names.
  uitest::LoadedPackage credits(uitest::Package(
      {uitest::Package({uitest::Item(record), uitest::Package({uitest::Item(uitest::FontFile(0, {{"Credits", uitest::TextGlyphs()}}))}),
                        uitest::Item(uitest::TextTable(0, {"JP"}, {{"CreditLine", {u"Hello"}}}))}),
       uitest::Item(uitest::StyleFile({{"CreditLine", "JP", uitest::StyleValues(0xFF7F3F1Fu)}}, {"Credits"}))}));
  ASSERT_TRUE(pkg.ok && credits.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 3), 1);
  ASSERT_EQ(ui.LoadUIData(&credits.node, 4), 1);
  EXPECT_EQ(ui.GetFonts().GetCount(), 2);
  EXPECT_NE(ui.GetFonts().FindFont("Credits"), nullptr);
  COrv7VexilData* pData = nullptr;
  for (uint32_t i = 0; i < ui.GetDataManager().GetCount(); ++i)
    if (ui.GetDataManager().GetAt(i)->GetType() == COrv7VexilData::kType)
      pData = static_cast<COrv7VexilData*>(ui.GetDataManager().GetAt(i));
  ASSERT_NE(pData, nullptr);
  auto* pCredits = static_cast<COrv7UICtrlEndCredits*>(ui.CreateCtrl(11));
  ASSERT_NE(pCredits, nullptr);
  const uint32_t h = ui.LoadMovie(pData->GetId(), 0, nullptr, 0);
  ASSERT_GT(ui.FindMovie(h)->nVexilId, 0);
  ui.DispatchMovieMessage(h, 2600, nullptr, 0, nullptr);
  pCredits->Update();
  pCredits->Update();
  ASSERT_EQ(pCredits->m_nState, COrv7UICtrlEndCredits::kRunning);
  ui.Advance(0.05f);
  QxDrawBeginScene();
  for (uint32_t uSlot : {63u, 64u, 66u}) pass->PeekEvent(uSlot)->Execute(0);
  QxDrawEndScene();
  QxDrawWaitIdle();
  EXPECT_EQ(pCredits->m_nDrawnTexts, 1);
  EXPECT_EQ(ui.GetMovieBatchCount(), 10u + 5u);  // the movie's fills and "Hello", then the credits' "Hello"
  ui.ReleaseCtrl(11);
  ui.UnloadUIData(4);
  EXPECT_EQ(ui.GetFonts().FindFont("Credits"), nullptr);
  ui.UnloadUIData(3);
}

// The HUD's texts on the same device: a text of the HUD's list, styled by its label with the
// UI package's font, recorded by the HUD renderer and drawn in the UI's HUD event.
TEST_F(VexilMovieDrawTest, AHudTextReachesTheBackBuffer) {
  uitest::LoadedPackage pkg(uitest::Package({uitest::Package({uitest::Item(uitest::FontFile(0, {{"Main", uitest::TextGlyphs()}}))}),
                                             uitest::Item(uitest::TextStyles())}));
  ASSERT_TRUE(pkg.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 3), 1);
  const std::vector<uint8_t> table = uitest::TextTable(5, {"US"}, {{"SmallFont", {u"Hello"}}});
  COrv7TextData text;
  ASSERT_EQ(text.Load(table.data(), uint32_t(table.size())), 0);
  COrv7HudRenderer& hud = ui.GetHudRenderer();
  ASSERT_TRUE(hud.GetTextList().Add(&text));
  hud.SetLanguage("US");
  hud.BeginFrame();
  hud.DrawLabelText(CalcCrc32N("SmallFont", 64), zylib::Vector2{500, 300}, 0xFF7F3F1Fu, 0, nullptr, 0, -1, false,
                    false);
  ui.BindHudEvent();

  ASSERT_EQ(QxSystemGetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
  QxDrawBeginScene();
  for (uint32_t uSlot : {63u, 64u, 66u}) pass->PeekEvent(uSlot)->Execute(0);
  QxDrawEndScene();
  QxSystemPresent();
  QxDrawWaitIdle();
  // The box of the text's pixels: five glyphs of 8 x 12 pixels, 10 apart, right of the position.
  int nLeft = 1280, nRight = -1, nTop = 720, nBottom = -1;
  for (int y = 250; y < 350; ++y)
    for (int x = 450; x < 600; ++x)
      if (Pixel(x, y) == 0x7F3F1Fu) {
        nLeft = std::min(nLeft, x);
        nRight = std::max(nRight, x);
        nTop = std::min(nTop, y);
        nBottom = std::max(nBottom, y);
      }
  ASSERT_GE(nRight, 0) << "no HUD text on the back buffer";
  EXPECT_EQ(nRight - nLeft + 1, 4 * 10 + 8);
  EXPECT_EQ(nBottom - nTop + 1, 12);
  EXPECT_GE(nLeft, 500);
  EXPECT_EQ(Pixel(nLeft + 9, nTop + 4), 0x000000u);  // between 'H' and 'e'
  ui.UnbindHudEvent();
  hud.GetTextList().Remove(&text);
  ui.UnloadUIData(3);
}

// The HUD's commands of a UI render target draw into the target's render texture over a
// transparent background, and a composite sprite (texture handle -1) shows that texture over the
// screen: the square's drawing in its colour, the rest of the square the screen's own.
TEST_F(VexilMovieDrawTest, TheHudsTargetCommandsReachTheScreenThroughTheTargetsTexture) {
  ASSERT_EQ(QxSystemCreateRenderTexture(0x8900, 512, 512, 0x30001, 0), 0x8900u);
  std::vector<uint8_t> block = {'R', 'T', 'P', ' ', 0, 0, 0, 0, 1, 0, 0, 0};
  const uint32_t aWords[3] = {1, 0, 0x8900};
  const uint16_t aRect[4] = {0, 0, 512, 512};
  block.resize(12 + 20);
  std::memcpy(block.data() + 12, aWords, sizeof(aWords));
  std::memcpy(block.data() + 24, aRect, sizeof(aRect));
  uitest::LoadedPackage pkg(uitest::Package({uitest::Item(block)}));
  ASSERT_TRUE(pkg.ok);
  ASSERT_EQ(ui.LoadUIData(&pkg.node, 3), 1);
  COrv7HudRenderer& hud = ui.GetHudRenderer();
  hud.BeginFrame();
  // Slot 2 draws into target 1: a filled square from (10, 10) to (50, 50).
  hud.m_nTargetSlot = 2;
  const zylib::Vector2 square[4] = {{10, 10}, {50, 10}, {50, 50}, {10, 50}};
  hud.DrawPolygon(kHudPolyFan, square, 4, 0xFFC08040u, 0, zylib::Vector2{0, 0}, false);
  hud.m_nTargetSlot = 0;
  const int16_t rect[4] = {0, 0, 64, 64};
  hud.DrawSprite(rect, zylib::Vector2{64, 64}, 0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f, 0, 0x8900u, zylib::Vector2{1, 1},
                 zylib::Vector2{100, 200}, 1.0f, false, false);
  ui.BindHudEvent();
  for (int nFrame = 0; nFrame < 2; ++nFrame) {
    SCOPED_TRACE(nFrame);
    ASSERT_EQ(QxSystemGetDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0), D3D_OK);
    QxDrawBeginScene();
    for (uint32_t uSlot : {14u, 63u, 64u, 66u}) pass->PeekEvent(uSlot)->Execute(0);
    QxDrawEndScene();
    QxSystemPresent();
    QxDrawWaitIdle();
    EXPECT_EQ(Pixel(130, 230), 0xC08040u);  // texel (30, 30): the square
    EXPECT_EQ(Pixel(104, 204), 0x203040u);  // texel (4, 4): the screen shows through
    EXPECT_EQ(Pixel(160, 260), 0x203040u);  // texel (60, 60)
  }
  ui.UnbindHudEvent();
  ui.UnloadUIData(3);
  QxSystemDestroyRenderTexture(0x8900);
}

}  // namespace
