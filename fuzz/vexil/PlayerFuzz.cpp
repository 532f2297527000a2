// Arbitrary bytes as a movie of a library instance: load under a name with a stream owner that
// reads every announced name, create a player with a renderer and pointer input, advance and
// render it, restart it, run a standalone player of the same bytes, load the same bytes once more
// by name from the owner's stream (a few bytes a read) and play that, destroy the instance.
// The first player's timeline is also driven: jumps back and forth over its frames (key-frame
// rebuilds), every linked sprite definition attached (placements that nest, depth slots, every
// dictionary kind), clips duplicated, swapped and removed, keys held down for key-press
// conditions, and a movie load into a clip delivered by the stream owner.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "vexil/DisplayObjectRef.h"
#include "vexil/LoadEvent.h"
#include "vexil/Memory.h"
#include "vexil/MovieData.h"
#include "vexil/MovieFormat.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/StreamLoader.h"
#include "vexil/System.h"

namespace {

volatile uint32_t g_nSink;

void Touch(const void* p, size_t n) {
  uint32_t h = 0;
  for (size_t i = 0; i < n; ++i) h = h * 31 + static_cast<const uint8_t*>(p)[i];
  g_nSink = g_nSink + h;
}

// The movie's bytes, up to 61 at a read.
class BytesStream : public vexil::MovieStream {
public:
  BytesStream(const uint8_t* pData, size_t nSize) : m_pData(pData), m_nSize(nSize) {}
  size_t Read(void* pBuffer, size_t nCount) override {
    size_t n = nCount < 61 ? nCount : 61;
    if (n > m_nSize - m_nPos) n = m_nSize - m_nPos;
    std::memcpy(pBuffer, m_pData + m_nPos, n);
    m_nPos += n;
    return n;
  }
  bool HasError() const override { return false; }
  bool AtEnd() const override { return m_nPos == m_nSize; }

private:
  const uint8_t* m_pData;
  size_t m_nSize;
  size_t m_nPos = 0;
};

class Owner : public vexil::MovieStreamOwner {
public:
  // The stream of the name "stream"; none for the names a movie announces.
  vexil::MovieStream* OpenStream(const char* pName) override {
    if (std::strcmp(pName, "stream") != 0 || m_pStream != nullptr) return nullptr;
    m_pStream = new BytesStream(m_pData, m_nSize);
    return m_pStream;
  }
  void ReleaseStream(vexil::MovieStream* p) override {
    if (p != m_pStream) std::abort();
    delete m_pStream;
    m_pStream = nullptr;
  }
  const uint8_t* m_pData = nullptr;
  size_t m_nSize = 0;
  BytesStream* m_pStream = nullptr;
  void OnImagePrepared(vexil::Movie*, uint32_t n, const char* p) override { Name(n, p); }
  void OnImageFreed(vexil::Movie*, uint32_t n, const char* p) override { Name(n, p); }
  void OnSoundPrepared(vexil::Movie*, uint32_t n, const char* p) override { Name(n, p); }
  void OnSoundFreed(vexil::Movie*, uint32_t n, const char* p) override { Name(n, p); }
  static void Name(uint32_t n, const char* p) { Touch(p, std::strlen(p) + n % 1); }
  // Loads into clips are kept and delivered by the test.
  bool RequestLoad(vexil::LoadEvent* p) override {
    m_pLoad = p;
    return true;
  }
  void CancelLoad(vexil::Movie*, vexil::LoadEvent* p) override {
    if (p == m_pLoad) m_pLoad = nullptr;
  }
  vexil::LoadEvent* m_pLoad = nullptr;
};

class Keys : public vexil::KeyInput {
public:
  bool KeyWentDown() override { return (++m_n & 1) != 0; }
  bool IsKeyDown(uint16_t n) override { return (n + m_n) % 3 == 0; }
  bool IsKeyToggled(uint16_t) override { return false; }
  bool KeyWentUp() override { return (m_n & 2) != 0; }
  int16_t GetLastCharCode() override { return int16_t(m_n); }
  int16_t GetLastKeyCode() override { return int16_t(m_n); }

private:
  uint32_t m_n = 0;
};

class Sounds : public vexil::SoundHandler {
public:
  void SelectPlayer(vexil::Player*) override {}
  void StartSound(uint32_t n, uint16_t nLoops) override { g_nSink = g_nSink + n + nLoops; }
  void StopSound(uint32_t n) override { g_nSink = g_nSink + n; }
};

class Pointer : public vexil::PointerInput {
public:
  bool PointerMoved() override { return true; }
  bool ButtonWentDown() override { return (++m_n & 1) != 0; }
  bool ButtonWentUp() override { return (m_n & 2) != 0; }
  float GetPointerX() override { return float(m_n % 7) * 20.0f; }
  float GetPointerY() override { return float(m_n % 5) * 20.0f; }

private:
  uint32_t m_n = 0;
};

class NullRenderer : public vexil::Renderer {
public:
  void SetPlayer(vexil::Player*) override {}
  void SetMovie(vexil::Movie*) override {}
  void SetZ(float f) override { Touch(&f, sizeof(f)); }
  void SetMatrix(const float* p) override { Touch(p, 6 * sizeof(float)); }
  void SetColorTransform(const int16_t* p) override { Touch(p, 8 * sizeof(int16_t)); }
  void SetFill(const vexil::InternedName*, int32_t, const int16_t* p, bool) override {
    if (p) Touch(p, 4 * sizeof(int16_t));
  }
  void DrawTriangles(uint16_t, const void*, uint32_t, const uint16_t*, const float*) override {}
  void BeginText() override {}
  void SetFont(const void*, float, const int16_t*) override {}
  float GetGlyphAdvance(const char*) override { return 16.0f; }
  void DrawGlyph(const char*, float, float) override {}
  void EndText() override {}
  void BeginMask() override {}
  void EndMask() override {}
  void BeginMasked() override {}
  void EndMasked() override {}
  void PushBlendMode(uint16_t) override {}
  void PopBlendMode() override {}
};

// Drives the root's timeline and the clip operations; the frame numbers come from the input's
// last bytes.
void Exercise(vexil::System* s, vexil::Movie* m, vexil::Player* p, Owner& owner, const uint8_t* pData, size_t nSize) {
  vexil::Sprite* root = p->GetRootObject();
  if (!root) return;
  const int32_t nFrames = root->GetFrameCount();
  const uint8_t b0 = nSize ? pData[nSize - 1] : 0, b1 = nSize > 1 ? pData[nSize - 2] : 0;
  const int32_t aGotos[] = {nFrames, 1, int32_t(b0 % (nFrames + 2)), 0, nFrames + 1, int32_t(b1 % (nFrames + 2)), 2};
  for (int32_t n : aGotos) {
    root->GotoFrame(n);
    p->Advance();
  }
  root->PrevFrame();
  root->NextFrame();
  root->Play();
  const vexil::MovieData* d = m->GetMovieData();
  int32_t nDepth = 0;
  for (uint32_t i = 0; d && i < d->nSprites && i < 16; ++i) {
    const vexil::MovieData::SpriteEntry& e = d->pSprites[i];
    if (!e.pChunk) continue;
    const uint32_t nName = vexil::ReadU32(e.pChunk, 16);
    if (nName >= d->nStrings || !d->ppInternedStrings) continue;
    vexil::Sprite* a = root->AttachMovie(d->InternedString(nName), s->InternName("x"), nDepth++);
    if (!a) continue;
    a->GotoFrame(int32_t(b0));
    a->PrevFrame();
    if (vexil::Sprite* c = a->DuplicateMovieClip(s->InternName("y"), nDepth++)) vexil::SwapDepths(c, -16383 + b1 % 4);
  }
  if (vexil::Sprite* c = root->CreateEmptyMovieClip(s->InternName("c"), nDepth++)) {
    if (c->LoadMovie(s->InternName("c.vxb"), nullptr) && owner.m_pLoad) {
      owner.m_pLoad->SetProgress(m, 1, 2);
      p->Advance();
      if (owner.m_pLoad) owner.m_pLoad->SetProgress(m, 2, 2);
      p->Advance();
      c->GotoFrame(int32_t(b1));
      p->Advance();
      c->UnloadMovie();
    }
  }
  vexil::SpriteRef r;
  r.Set(root);
  for (int32_t i = -16383; i < -16383 + 4; ++i) {
    vexil::SwapDepths(r.GetChildAtDepth(i).Get(), i + 1);
    vexil::RemoveMovieClip(r.GetChildAtDepth(i + 1).Get());
  }
  for (int i = 0; i < 3; ++i) {
    s->AdvanceAll();
    s->RenderAll();
  }
}

void Titles(vexil::Movie* m) {
  const vexil::Movie::Text t = m->GetTitle();
  Touch(t.pText, t.nLength);
  for (uint32_t i = 0; i < m->GetStringCount(); ++i) {
    const vexil::Movie::Text s = m->GetString(i);
    Touch(s.pText, s.nLength);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  vexil::MemoryFunctions functions;
  vexil::DefaultMemoryFunctions(&functions);
  vexil::System* s = vexil::CreateSystemWithFunctions(functions);
  if (!s) return 0;
  Owner owner;
  Pointer pointer;
  NullRenderer renderer;
  Keys keys;
  Sounds sounds;
  s->m_pStreamOwner = &owner;
  s->m_pPointerInput = &pointer;
  s->m_pRenderer = &renderer;
  s->m_pKeyInput = &keys;
  s->m_pSoundHandler = &sounds;
  if (vexil::Movie* m = s->LoadMovie("1", pData, nSize, 0)) {
    Titles(m);
    vexil::Player* p = s->CreatePlayer(m, 0);
    for (int i = 0; p && i < 3; ++i) {
      s->AdvanceAll();
      s->RenderAll();
    }
    if (p) Exercise(s, m, p, owner, pData, nSize);
    if (p) p->Restart();
    s->AdvanceAll();
    s->RenderAll();
    s->DestroyPlayer(p);
    s->UnloadMovie("1");
  }
  if (vexil::Player* p = s->CreateStandalonePlayerFromBytes(pData, nSize, 0)) {
    p->Advance();
    p->Render();
    s->DestroyStandalonePlayer(p);
  }
  owner.m_pData = pData;
  owner.m_nSize = nSize;
  if (vexil::Movie* m = s->LoadMovieFromStream("stream", 0)) {
    if (s->LoadMovieFromStream("stream", 0) != m) std::abort();  // found by name the second time
    bool bReady = false;
    for (size_t i = 0; i < nSize / 61 + 8 && !bReady; ++i) bReady = s->PollLoads();
    if (bReady) {
      Titles(m);
      vexil::Player* p = s->CreatePlayer(m, 0);
      for (int i = 0; p && i < 3; ++i) {
        s->AdvanceAll();
        s->RenderAll();
      }
      s->DestroyPlayer(p);
    }
    s->UnloadMovie("stream");
  }
  vexil::DestroySystem(s);
  return 0;
}
