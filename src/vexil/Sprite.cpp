/*
 * Runs sprite timelines and creates the display objects they place. Advance first settles a
 * pending unload or load, then queues the enter-frame event and moves the playhead; the entered
 * frames go through ExecuteFrames and ExecuteCommands, which change the child list and hand
 * scripts to the player's action queue. Jumps replay frames or rebuild from a key frame, reusing
 * children whose placement id still matches. Children made by the timeline sit in slots at depths
 * shifted down by kTimelineDepthBias, while children made by scripts use depths from 0 up. Load
 * objects move from m_pPendingLoad to m_pLoadedMovie, and the sprite's definition may point into
 * the movie they hold.
 */
#include "vexil/Sprite.h"

#include <cmath>
#include <cstring>

#include "vexil/ActionPlayer.h"
#include "vexil/Button.h"
#include "vexil/DynamicText.h"
#include "vexil/Interpreter.h"
#include "vexil/LoadEvent.h"
#include "vexil/Memory.h"
#include "vexil/MovieFormat.h"
#include "vexil/Object.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/Shape.h"
#include "vexil/StreamLoader.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Matrix.h"
#include "vexil/builtin/MovieClipLoader.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
// The order is part of the logic. A slot is a handler name id minus kFirstHandlerName, and
// SetEventHandler compares ranges: kOnMouseMove to kOnMouseUp, and kOnPress (9) upwards. An entry
// added in the middle would shift both.
enum HandlerSlot : int { kOnLoad, kOnUnload, kOnEnterFrame, kOnMouseMove, kOnMouseDown, kOnMouseUp, kOnKeyDown, kOnKeyUp,
                         kOnData, kOnPress, kOnRelease, kOnReleaseOutside, kOnRollOut, kOnRollOver, kOnDragOut,
                         kOnDragOver };
constexpr int kFirstHandlerName = kNameOnLoad;
constexpr uint32_t kClipActionSize = 16;

// A sprite without a definition, such as an empty clip, has no timeline slots and no frames.
uint32_t DepthSlots(const MovieData::SpriteEntry* p) { return p ? ReadU16(p->pChunk, 32) : 0; }
uint32_t FrameCountOf(const MovieData::SpriteEntry* p) { return p ? ReadU32(p->pChunk, 24) : 0; }

const InternedName* MovieString(const MovieData* m, uint32_t i) {
  return (m->ppInternedStrings && i < m->nStrings) ? m->InternedString(i) : nullptr;
}

// The chunk at p when its header and payload lie before the end; its whole size, else 0.
uint64_t ChunkAt(const uint8_t* p, const uint8_t* pEnd) {
  // The header has to fit before its length word at 4 is read. The size is compared with the bytes
  // left instead of being added to p, so a huge length cannot carry the pointer past the end.
  if (!p || !pEnd || p >= pEnd || uint64_t(pEnd - p) < kChunkHeaderSize) return 0;
  const uint64_t n = ChunkBytes(ReadU32(p, 4));
  return n <= uint64_t(pEnd - p) ? n : 0;
}

Object* ObjectOfValue(const Value& v) {
  const intptr_t c = v.Code();
  if (c < kTypeObject || c == 20 || !v.u.pObject) return nullptr;
  return static_cast<Object*>(v.u.pObject);
}

// Counts p itself, so null gives 0 and a root gives 1. The creation functions compare this with
// kMaxNesting.
int Nesting(const DisplayObject* p) {
  int n = 0;
  for (; p; p = p->m_pParent) ++n;
  return n;
}

}  // namespace

// ---- load objects ---------------------------------------------------------------------------

LoadEventImpl::~LoadEventImpl() {
  SetListener(nullptr);
  SetMovie(nullptr);
}

const char* LoadEventImpl::GetURL() const { return m_pURL ? m_pURL->Text() : nullptr; }

// Sprite::Advance polls these counts once per call. A total other than 0 that equals the loaded
// count, together with a movie that has data, is what it takes as a finished load.
void LoadEventImpl::SetProgress(Movie* pMovie, int32_t nLoaded, int32_t nTotal) {
  if (pMovie != m_pMovie) SetMovie(pMovie);
  m_nLoaded = nLoaded;
  m_nTotal = nTotal;
}

void LoadEventImpl::SetListener(Object* p) {
  // The new reference is taken before the old one is dropped, so setting the same object again
  // cannot free it in between. SetMovie keeps the same order.
  Retain(p);
  Object* pOld = m_pListener;
  m_pListener = p;
  Release(pOld);
}

void LoadEventImpl::SetMovie(Movie* p) {
  if (p) p->AddRef();
  Movie* pOld = m_pMovie;
  m_pMovie = p;
  if (pOld) pOld->Release();
}

// ---- creation -------------------------------------------------------------------------------

void ApplyRecordReferences(DisplayObject* o, const MovieData* m, uint32_t nMatrix, uint32_t nMultiply,
                           uint32_t nOffset) {
  // kNoIndex, or an index outside the colour table, leaves that half of the colour as it was, so a
  // record can change the multipliers and keep the offsets. Values found replace the local ones;
  // they are not combined with them.
  if (nMultiply != kNoIndex && nMultiply < m->nColors) {
    for (int i = 0; i < 4; ++i) o->m_localColor.mul[i] = int16_t(ReadU16(m->Color(nMultiply), size_t(i) * 2));
    o->MarkColorDirty();
  }
  if (nOffset != kNoIndex && nOffset < m->nColors) {
    for (int i = 0; i < 4; ++i) o->m_localColor.add[i] = int16_t(ReadU16(m->Color(nOffset), size_t(i) * 2));
    o->MarkColorDirty();
  }
  float afMatrix[6];
  if (ResolveMatrix(m, nMatrix, afMatrix)) {
    std::memcpy(o->m_afLocal, afMatrix, sizeof(afMatrix));
    o->MarkMatrixDirty();
  }
}

DisplayObject* CreateCharacter(Player* pPlayer, MovieData* m, DisplayObject* pParent, uint32_t nId,
                               int32_t nPlacementId, int32_t nDepth, const uint8_t* pClips, uint32_t nClips) {
  // Null comes back for a missing movie, a full nesting or object limit, a tag that cannot be
  // placed, a missing definition or a failed creation. A new object is linked into the live list
  // but not into a child list; the caller has to give it a slot.
  if (!m || Nesting(pParent) >= kMaxNesting || pPlayer->m_pState->nObjects >= kMaxDisplayObjects) return nullptr;
  System* s = pPlayer->m_pLibrary;
  const int32_t nCharacter = int32_t(nId);
  DisplayObject* p = nullptr;
  switch (ChunkTag(m->DictionaryTag(nId))) {
    case ChunkTag::DefineSprite:
      if (const MovieData::SpriteEntry* e = m->SpriteOf(nId))
        p = NewDisplayObject<Sprite>(s, pPlayer, m, pParent, nCharacter, nPlacementId, nDepth, e, pClips, nClips);
      break;
    case ChunkTag::DefineButton:
      if (const MovieData::ButtonEntry* e = m->ButtonOf(nId))
        p = NewDisplayObject<Button>(s, pPlayer, m, pParent, nCharacter, nPlacementId, nDepth, e);
      break;
    case ChunkTag::DefineEditText:
      if (const uint8_t* e = m->EditTextOf(nId))
        p = NewDisplayObject<DynamicText>(s, pPlayer, m, pParent, nCharacter, nPlacementId, nDepth, e);
      break;
    case ChunkTag::DefineText:
      if (const MovieData::TextEntry* e = m->TextOf(nId))
        p = NewDisplayObject<StaticText>(s, pPlayer, m, pParent, nCharacter, nPlacementId, nDepth, e);
      break;
    case ChunkTag::DefineShape:
      if (const MovieData::ShapeEntry* e = m->ShapeOf(nId))
        p = NewDisplayObject<Shape>(s, pPlayer, m, pParent, nCharacter, nPlacementId, nDepth, e);
      break;
    default:
      break;
  }
  if (!p) return nullptr;
  p->LinkLive();
  if (p->GetType() == kDisplayButton) static_cast<Button*>(p)->SetState(kButtonUp);
  return p;
}

// ---- the sprite -----------------------------------------------------------------------------

Sprite::Sprite(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
               int32_t nDepth, const MovieData::SpriteEntry* pDefinition, const uint8_t* pClipActions,
               uint32_t nClipActions)
    : DisplayObject(pPlayer, pMovie, pParent, nCharacterId, nPlacementId, nDepth),
      m_pDefinition(pDefinition),
      m_children(pPlayer->m_pLibrary->m_pMemory, DepthSlots(pDefinition)),
      m_pClipActions(nClipActions ? pClipActions : nullptr),
      m_nClipActions(pClipActions ? nClipActions : 0) {
  // Only fields are filled in here. No frame runs until Initialize, which callers invoke once the
  // sprite is linked in.
  if (pDefinition) {
    m_nFrameCount = int32_t(FrameCountOf(pDefinition));
    m_pClassName = MovieString(pMovie, ReadU32(pDefinition->pChunk, 16));
  }
}

Sprite::~Sprite() {
  // CancelLoad sets the pointers to null, so after Dispose both load branches find nothing. The
  // explicit destructor call and Free match the placement new in LoadMovie.
  ReleaseHandlers();
  if (m_pPendingLoad) {
    m_pPendingLoad->~LoadEventImpl();
    Free(m_pPendingLoad);
  }
  if (m_pLoadedMovie) {
    m_pLoadedMovie->~LoadEventImpl();
    Free(m_pLoadedMovie);
  }
}

void Sprite::ReleaseHandlers() {
  // A slot is emptied before its closure is released, so code reached from the release does not
  // find the old pointer there.
  for (Closure*& p : m_apHandlers) {
    Closure* pOld = p;
    p = nullptr;
    Release(pOld);
  }
}

// Three cases: a sprite without a definition just stops; a root sets its playhead to -1, so that
// the first Advance enters frame 0; any other sprite runs frame 0 at once, and its first children
// exist when this returns.
void Sprite::Initialize() {
  if (!m_pDefinition) {
    m_bStopped = true;
    return;
  }
  m_nFrameCount = int32_t(FrameCountOf(m_pDefinition));
  if (!m_pParent) {
    m_nCurrentFrame = -1;
    return;
  }
  QueueEvent(kClipLoad, kOnLoad, true);
  if (m_nFrameCount > 0) {
    m_nCurrentFrame = 0;
    ExecuteFrames(0, 0, false);
  }
}

void Sprite::QueueHandler(int nSlot, bool bEvenIfRemoved) {
  if (Closure* p = m_apHandlers[nSlot]) m_pPlayer->m_pState->actions.EnqueueEventAction(p, this, bEvenIfRemoved);
}

// The clip action from the placement record is queued ahead of the handler that a script assigned,
// and one does not replace the other.
void Sprite::QueueEvent(uint32_t nBit, int nSlot, bool bEvenIfRemoved) {
  DispatchClipEvent(nBit, false);
  QueueHandler(nSlot, bEvenIfRemoved);
}

// Only the first matching record is used; later ones with the same event are not tried. A key
// press record matches only while its key is down. The result tells OnKeyPress whether to stop
// looking.
bool Sprite::DispatchClipEvent(uint32_t nBits, bool bImmediate) {
  // Clip actions come from the placement record, so their block numbers belong to the parent's
  // movie, even after this sprite has loaded a movie of its own.
  const MovieData* pMovie = m_pParent ? m_pParent->m_pMovie : m_pMovie;
  for (uint32_t i = 0; i < m_nClipActions; ++i) {
    const uint8_t* r = m_pClipActions + size_t(i) * kClipActionSize;
    // The record stores a bit number, not a mask. The remainder keeps the shift within 32 bits: a
    // stored 37 would select bit 5.
    const uint32_t nBit = 1u << (ReadU16(r, 12) % 32);
    if (!(nBit & nBits)) continue;
    if (nBit == kClipKeyPress) {
      KeyInput* k = m_pPlayer->m_pKeyInput;
      if (!k || !k->IsKeyDown(ReadU16(r, 14))) continue;
    }
    ActionPlayer& q = m_pPlayer->m_pState->actions;
    if (bImmediate) q.RunMovieActionNow(this, pMovie, ReadU32(r, 8));
    else q.EnqueueMovieAction(pMovie, ReadU32(r, 8), this, (nBit & (kClipLoad | kClipUnload)) != 0);
    return true;
  }
  return false;
}

void Sprite::Advance() {
  // UnloadMovie only raises the flag. The definition, handlers and script members are dropped
  // here, at the next Advance, and until then ExecuteFrames does nothing.
  if (m_bUnloadPending) {
    m_bUnloadPending = false;
    m_children.DropTimelineSlots();
    ResetContents();
  }
  if (LoadEventImpl* l = m_pPendingLoad) {
    InterpreterContext* c = m_pLibrary->m_pInterpreter;
    const bool bProgress = l->m_nLoaded != m_nLastLoaded;
    if (bProgress) {
      m_nLastLoaded = l->m_nLoaded;
      m_nLastTotal = l->m_nTotal;
      as20::MovieClipLoader::NotifyLoadProgress(c, l->m_pListener, this, l->m_nLoaded, l->m_nTotal);
    }
    // A listener may have unloaded the clip or started another load meanwhile.
    if (m_pPendingLoad != l) {
    } else if (l->m_bFailed) {
      // The failed load is kept as m_pLoadedMovie instead of being freed, because its listener is
      // still needed for the error call below. The load it replaces is cancelled.
      m_pPendingLoad = nullptr;
      LoadEventImpl* pOld = m_pLoadedMovie;
      m_pLoadedMovie = l;
      CancelLoad(pOld);
      as20::MovieClipLoader::NotifyLoadError(c, l->m_pListener, this, 1);
    } else if (l->m_nTotal != 0 && l->m_nLoaded == l->m_nTotal && l->m_pMovie && l->m_pMovie->GetMovieData()) {
      m_pPendingLoad = nullptr;
      // ResetContents cancels whatever m_pLoadedMovie holds, so the new load may be stored there
      // only afterwards; stored earlier, it would be freed before its movie was installed.
      ResetContents();
      InstallLoadedMovie(l);
      m_pLoadedMovie = l;
      // The listener is held by the queued action: the complete event may drop the load.
      if (Object* pListener = l->m_pListener) {
        Retain(pListener);
        as20::MovieClipLoader::NotifyLoadComplete(c, pListener, this);
        // The complete event has been sent directly, but the init event joins the queue behind the
        // load and data actions that InstallLoadedMovie put there.
        m_pPlayer->m_pState->actions.EnqueueLoadInit(pListener, this);
        Release(pListener);
      }
    } else if (bProgress) {
      DispatchClipEvent(kClipData, true);
    }
  }
  // Queued for stopped sprites too, and ahead of the scripts of the frame entered below.
  QueueEvent(kClipEnterFrame, kOnEnterFrame, false);
  if (m_bStopped || m_nFrameCount == 0 || m_bRemoved) return;
  // With three frames and the playhead at 2, the next index 3 is out of range and the timeline
  // starts again at 0. A single-frame sprite stays where it is and does not run its frame again.
  const int32_t nNext = m_nCurrentFrame + 1;
  if (nNext < m_nFrameCount) {
    m_nCurrentFrame = nNext;
    ExecuteFrames(nNext, nNext, false);
  } else if (m_nFrameCount != 1) {
    m_nCurrentFrame = 0;
    // Between these two calls PlaceObject can take an old child with the same slot and placement
    // id through TakeSpare instead of creating a new one, so the child lives on when the timeline
    // loops.
    m_children.BeginRebuild();
    ExecuteFrames(0, 0, false);
    m_children.EndRebuild();
  }
}

// Returns an index into the key frame table, not a frame number, or -1 when none fits. The scan
// covers the whole table, so the entries need no order; on a tie the later one wins. With key
// frames at 0, 10 and 20, frame 14 gives index 1. nFrame must not be negative, as it is compared
// unsigned.
int32_t Sprite::KeyFrameAtOrBefore(int32_t nFrame) const {
  if (!m_pDefinition || !m_pDefinition->ppKeyFrames) return -1;
  const uint32_t n = ReadU32(m_pDefinition->pChunk, 28);
  int32_t nBest = -1;
  uint32_t nBestFrame = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* k = m_pDefinition->ppKeyFrames[i];
    if (!k) continue;
    const uint32_t f = ReadU32(k, 8);
    if (f <= uint32_t(nFrame) && (nBest < 0 || f >= nBestFrame)) {
      nBest = int32_t(i);
      nBestFrame = f;
    }
  }
  return nBest;
}

// Places the children of the key frame, then runs the frames up to t. For a key frame at 10 and t
// = 14, frames 11 to 14 follow. For t = 10, frame 10 itself runs with bSkip set: its scripts and
// sounds count, but its placements are not applied a second time. Without a key frame the run
// starts at 0.
void Sprite::RebuildTo(int32_t nKey, int32_t t) {
  m_children.BeginRebuild();
  if (nKey >= 0) {
    const uint8_t* k = m_pDefinition->ppKeyFrames[nKey];
    const int32_t f = int32_t(ReadU32(k, 8));
    // Makes a jump requested during the placements wait; the ExecuteFrames call below then carries
    // it out.
    ++m_nExecuting;
    ExecuteCommands(k, false, false, true);
    --m_nExecuting;
    ExecuteFrames(f + 1 < t ? f + 1 : t, t, f == t);
  } else {
    ExecuteFrames(0, t, false);
  }
  m_children.EndRebuild();
}

// n counts from 1 and the playhead from 0. Numbers out of range mean the first frame: with ten
// frames, 0 and 11 both lead to index 0. A jump to the current frame does nothing, so its scripts
// do not run again. Whether the sprite is stopped is left to the caller.
void Sprite::GotoFrame(int32_t n) {
  if (m_bRemoved || !m_pDefinition) return;
  if (m_nExecuting > 0) {
    // Frame scripts that run at once may jump; the jump waits for the frames to finish.
    m_nDeferredGoto = n;
    return;
  }
  int32_t t = n - 1;
  if (t < 0 || t >= m_nFrameCount) t = 0;
  if (t == m_nCurrentFrame) return;
  const int32_t c = m_nCurrentFrame;
  // Moved before the commands run, so scripts started by them already see the new frame.
  m_nCurrentFrame = t;
  const int32_t nKey = KeyFrameAtOrBefore(t);
  if (t < c) {
    RebuildTo(nKey, t);
    return;
  }
  // Going forward, the frames in between are simply played unless a key frame lets some be
  // skipped. From 4 to 14 with the nearest key frame at 10, frames 5 to 9 are saved by a rebuild;
  // with it at 5, frames 5 to 14 just run.
  const int32_t nKeyFrame = nKey >= 0 ? int32_t(ReadU32(m_pDefinition->ppKeyFrames[nKey], 8)) : 0;
  if (nKey < 0 || c + 1 >= nKeyFrame) ExecuteFrames(c + 1, t, false);
  else RebuildTo(nKey, t);
}

bool Sprite::GotoLabel(const InternedName* pLabel) {
  // GetLabelName gives null for a broken entry, so without this test a null label would match one.
  // Labels are interned, which is why comparing pointers is enough; the first match wins.
  if (!pLabel) return false;
  for (uint32_t i = 0, n = GetLabelCount(); i < n; ++i) {
    if (GetLabelName(i) == pLabel) {
      GotoFrame(GetLabelFrame(i));
      return true;
    }
  }
  return false;
}

// The playhead counts from 0 and GotoFrame from 1, hence the 2: from index 3, GotoFrame(5) leads
// to index 4. From the last frame the number is out of range and the jump goes to the first.
void Sprite::NextFrame() {
  GotoFrame(m_nCurrentFrame + 2);
  m_bStopped = true;
}

// Wraps the other way. With five frames, index 0 gives (0 + 4) % 5 + 1 = 5, the last frame, and
// index 3 gives 3, which is index 2.
void Sprite::PrevFrame() {
  if (m_nFrameCount > 0) {
    const int32_t c = m_nCurrentFrame < 0 ? 0 : m_nCurrentFrame;
    GotoFrame((c + m_nFrameCount - 1) % m_nFrameCount + 1);
  }
  m_bStopped = true;
}

// Also zero without a definition or label table, so GetLabelName and GetLabelFrame may use both
// once i has passed this limit.
uint32_t Sprite::GetLabelCount() const {
  return (m_pDefinition && m_pDefinition->ppLabels) ? ReadU32(m_pDefinition->pChunk, 20) : 0;
}

const InternedName* Sprite::GetLabelName(uint32_t i) const {
  if (i >= GetLabelCount() || !m_pDefinition->ppLabels[i]) return nullptr;
  return MovieString(m_pMovie, ReadU32(m_pDefinition->ppLabels[i], 8));
}

// The stored frame counts from 0, the result from 1 as GotoFrame expects: a stored 7 comes back as
// 8.
int32_t Sprite::GetLabelFrame(uint32_t i) const {
  if (i >= GetLabelCount() || !m_pDefinition->ppLabels[i]) return -1;
  return int32_t(ReadU32(m_pDefinition->ppLabels[i], 12)) + 1;
}

// Runs the frames f to t, both included, with f and t clamped to the timeline. Only frame t gets
// bLast, so a run over frames 5 to 14 applies the placements of ten frames but the scripts and
// sounds of frame 14 alone. It ends early if the sprite is removed or unloaded on the way.
void Sprite::ExecuteFrames(int32_t f, int32_t t, bool bSkip) {
  if (m_bUnloadPending || m_bRemoved || !m_pDefinition || !m_pDefinition->ppFrames) return;
  if (f < 0) f = 0;
  if (t >= m_nFrameCount) t = m_nFrameCount - 1;
  ++m_nExecuting;
  for (int32_t i = f; i <= t && !m_bRemoved && !m_bUnloadPending; ++i)
    if (const uint8_t* pFrame = m_pDefinition->ppFrames[i]) ExecuteCommands(pFrame, i == t, bSkip, false);
  --m_nExecuting;
  // Only the outermost run performs the waiting jump. The field is cleared first, because the jump
  // runs frames itself and those may ask for another.
  if (m_nExecuting == 0 && m_nDeferredGoto != 0) {
    const int32_t n = m_nDeferredGoto;
    m_nDeferredGoto = 0;
    GotoFrame(n);
  }
}

// Walks the command chunks that follow a frame or key frame header, whose word at 12 is their
// count. Sizes are checked before the fields behind them are read, and a chunk that does not fit
// ends the frame. Commands already applied stay applied.
void Sprite::ExecuteCommands(const uint8_t* pHead, bool bLast, bool bSkip, bool bKeyFrame) {
  const uint8_t* pEnd = m_pMovie->pChunkEnd;
  const uint64_t nHead = ChunkAt(pHead, pEnd);
  if (nHead < 16) return;
  const uint32_t nCommands = ReadU32(pHead, 12);
  const uint8_t* p = pHead + nHead;
  ActionPlayer& q = m_pPlayer->m_pState->actions;
  for (uint32_t nSeen = 0; nSeen < nCommands && !m_bRemoved;) {
    const uint64_t nSize = ChunkAt(p, pEnd);
    if (nSize == 0) return;
    const uint32_t nTag = ReadU32(p, 0);
    if (nTag == uint32_t(ChunkTag::End)) return;
    // Shared by the whole player and charged for skipped chunks as well. At zero the rest of the
    // frame is left out.
    uint32_t& nBudget = m_pPlayer->m_pState->nCommandBudget;
    if (nBudget == 0) return;
    --nBudget;
    const uint8_t* pNext = p + nSize;
    // These chunks are stepped over without raising nSeen. Counted, they would use up nCommands
    // and the last real commands of the frame would be lost.
    if (!IsKnownTag(nTag) || nTag == uint32_t(ChunkTag::SetTabIndex) ||
        nTag == uint32_t(ChunkTag::DefineScalingGrid)) {
      p = pNext;
      continue;
    }
    ++nSeen;
    if (nTag == uint32_t(ChunkTag::PlaceObject)) {
      if (nSize < 56) return;
      // The clip records lie directly behind the place chunk and are not part of its size, so they
      // have to be stepped over even when bSkip leaves the placement out. The count is 64 bits
      // wide so that the product cannot wrap.
      const uint64_t nClips = ReadU32(p, 52);
      if (nClips * kClipActionSize > uint64_t(pEnd - pNext)) return;
      if (!bSkip) PlaceObject(p);
      pNext += nClips * kClipActionSize;
    } else if (bKeyFrame) {
      // Key frames hold placements only.
    } else if (nTag == uint32_t(ChunkTag::RemoveObject)) {
      if (!bSkip && nSize >= 14) m_children.RemoveSlot(ReadU16(p, 12));
    } else if (nTag == uint32_t(ChunkTag::StartSound)) {
      if (nSize < 32) return;
      // Jumping over several frames must not start their sounds together, so only the target frame
      // plays.
      if (bLast && m_pPlayer->m_pSoundHandler) {
        SoundHandler* h = m_pPlayer->m_pSoundHandler;
        h->SelectPlayer(m_pPlayer);
        if (ReadU8(p, 18)) h->StopSound(ReadU32(p, 8));
        else h->StartSound(ReadU32(p, 8), ReadU16(p, 16));
      }
      // A sound owns the number of chunks given at 28. They are passed over whether or not the
      // sound played; otherwise the loop would read them as commands.
      for (uint32_t n = ReadU32(p, 28); n > 0; --n) {
        const uint64_t nOwned = ChunkAt(pNext, pEnd);
        if (nOwned == 0) return;
        pNext += nOwned;
      }
    } else if (nTag < uint32_t(ChunkTag::StartSound)) {
      // What is left below StartSound are script blocks. A nonzero byte at 12 goes to RunOnce
      // together with the command's own address; other blocks are queued.
      if (bLast && nSize >= 13) {
        const uint32_t nBlock = ReadU32(p, 8);
        if (ReadU8(p, 12)) q.RunOnce(this, m_pMovie, nBlock, p);
        else q.EnqueueMovieAction(m_pMovie, nBlock, this, false);
      }
    } else if (!bSkip && nSize >= 22) {
      // Changes a child already in the slot and creates nothing. A child no longer under timeline
      // control keeps its transform.
      if (DisplayObject* o = m_children.GetSlot(ReadU16(p, 20)))
        if (o->m_bTimelineControlled) ApplyRecordReferences(o, m_pMovie, ReadU32(p, 8), ReadU32(p, 12), ReadU32(p, 16));
    }
    p = pNext;
  }
}

// The mode at 24 decides: 1 fills the slot, 2 changes only what is there, and any other value
// replaces the present child with a new character. Modes other than 1 need an occupied slot.
void Sprite::PlaceObject(const uint8_t* r) {
  const uint32_t nSlot = ReadU16(r, 28);
  // Depths past the slots of the list place nothing.
  if (nSlot >= m_children.GetSlotCount()) return;
  const int32_t nPlacement = int32_t(ReadU32(r, 12));
  const uint16_t nMode = ReadU16(r, 24);
  DisplayObject* o = m_children.GetSlot(nSlot);
  DisplayObject* pOld = nullptr;
  bool bCreate = false;
  if (nMode == 1) {
    // The same placement id means the child is still the one the timeline wants, and it stays with
    // its state. A different id belongs to another placement, so that child goes.
    if (o && o->m_nPlacementId != nPlacement) {
      m_children.RemoveSlot(nSlot);
      o = nullptr;
    }
    if (!o) {
      o = m_children.TakeSpare(nSlot, nPlacement);
      if (o) m_children.SetSlot(o, nSlot);
      else bCreate = true;
    }
  } else if (nMode == 2) {
    if (!o) return;
  } else {
    if (!o) return;
    // The old child stays in its slot until the new one exists, because its matrix and colour are
    // carried over.
    pOld = o;
    bCreate = true;
  }
  if (bCreate) {
    const uint32_t nClips = ReadU32(r, 52);
    // ExecuteCommands has already made sure that this many records fit before the end of the movie
    // data.
    const uint8_t* pClips = r + ChunkBytes(ReadU32(r, 4));
    DisplayObject* pNew = CreateCharacter(m_pPlayer, m_pMovie, this, ReadU32(r, 8), nPlacement,
                                          int32_t(nSlot) - kTimelineDepthBias, pClips, nClips);
    if (pOld) {
      // The old child goes even if the new one could not be made. Its fields are read after this
      // call, so RemoveSlot has to leave the object's memory valid.
      m_children.RemoveSlot(nSlot);
      if (pNew) {
        std::memcpy(pNew->m_afLocal, pOld->m_afLocal, sizeof(pNew->m_afLocal));
        pNew->m_localColor = pOld->m_localColor;
      }
    }
    if (!pNew) return;
    o = pNew;
    o->m_nClipDepth = int32_t(ReadU16(r, 30)) - kTimelineDepthBias;
    const int nType = o->GetType();
    if (nType == kDisplaySprite || nType == kDisplayButton) o->SetBlendMode(ReadU16(r, 26));
    const uint32_t nName = ReadU32(r, 20);
    if (nType == kDisplaySprite || nType == kDisplayButton || nType == kDisplayDynamicText)
      if (nName != kNoIndex) o->m_pInstanceName = MovieString(m_pMovie, nName);
    Sprite* s = nullptr;
    if (nType == kDisplaySprite) {
      s = static_cast<Sprite*>(o);
      s->m_bHasMouseHandlers = ReadU8(r, 34) != 0;
      s->m_bHasKeyHandlers = ReadU8(r, 35) != 0;
      // A clip action with an event number above 8 makes the whole sprite a mouse target; see
      // FindMouseTarget.
      if (s->m_bHasMouseHandlers)
        for (uint32_t i = 0; i < s->m_nClipActions; ++i)
          if (ReadU16(s->m_pClipActions + size_t(i) * kClipActionSize, 12) % 32 > 8) s->m_bActsAsButton = true;
    }
    // The sprite takes its slot first, then gets its script object if it has a class, and only
    // then runs frame 0. Scripts of that frame can thus already reach it through the parent.
    m_children.SetSlot(o, nSlot);
    if (s) {
      if (s->m_pClassName) vexil::GetScriptObject(m_pLibrary->m_pInterpreter, s);
      s->Initialize();
    }
  }
  // Applies to new, kept and replaced children alike. After a replacement, references in the
  // record override the values copied from the old child.
  if (o->m_bTimelineControlled) ApplyRecordReferences(o, m_pMovie, ReadU32(r, 36), ReadU32(r, 40), ReadU32(r, 44));
}

void Sprite::UpdateTransform() {
  DisplayObject* p = m_pParent;
  const bool bMatrix = m_bMatrixDirty || (p && p->m_bMatrixDirty);
  const bool bColor = m_bColorDirty || (p && p->m_bColorDirty);
  if (bMatrix) {
    if (p) ComposeMatrix(m_afWorld, m_afLocal, p->m_afWorld);
    else std::memcpy(m_afWorld, m_afLocal, sizeof(m_afWorld));
  }
  if (bColor) {
    if (p) ComposeColorTransform(&m_worldColor, p->m_worldColor, m_localColor);
    else m_worldColor = m_localColor;
  }
  // Sprites add their z to the parent's, while shapes and static texts take the parent's
  // unchanged.
  m_fWorldZ = (p ? p->m_fWorldZ : 0.0f) + m_fZ;
  // Starts from nothing, since the children merge their own bounds in during the update below.
  if (BoundsTracking()) for (float& f : m_afBounds) f = 0.0f;
  // The flags stay set while the children update, so a change reaches every descendant.
  m_bMatrixDirty = bMatrix;
  m_bColorDirty = bColor;
  Renderer* r = m_pPlayer->m_pRenderer;
  // While the children of a loaded movie update, the host has to look up images and fonts in that
  // movie. Afterwards the parent's movie is set again, or the player's for a root, so that
  // siblings are not affected. Render does the same.
  const bool bOwnMovie = r && m_pLoadedMovie && m_pLoadedMovie->m_pMovie;
  if (bOwnMovie) r->SetMovie(m_pLoadedMovie->m_pMovie);
  m_children.UpdateTransforms();
  if (bOwnMovie) r->SetMovie(p ? static_cast<Movie*>(p->m_pMovie->pOwner) : m_pPlayer->m_pMovie);
  MergeBoundsIntoParent();
  m_bMatrixDirty = false;
  m_bColorDirty = false;
}

// An invisible sprite hides its whole subtree. Nothing may return between the push and the pop, or
// the host's blend modes would no longer pair up.
void Sprite::Render(Renderer* r) {
  if (!m_bVisible) return;
  r->SetZ(m_fWorldZ);
  const bool bOwnMovie = m_pLoadedMovie && m_pLoadedMovie->m_pMovie;
  if (m_nBlendMode != 0) r->PushBlendMode(m_nBlendMode);
  if (bOwnMovie) r->SetMovie(m_pLoadedMovie->m_pMovie);
  m_children.Render(r);
  if (bOwnMovie) r->SetMovie(m_pParent ? static_cast<Movie*>(m_pParent->m_pMovie->pOwner) : m_pPlayer->m_pMovie);
  if (m_nBlendMode != 0) {
    // The children have set transforms of their own by now, so the sprite's is set again for the
    // pop.
    r->SetColorTransform(&m_worldColor.mul[0]);
    r->PopBlendMode();
  }
}

// Mouse events only join the queue. The flag comes from the placement record or from
// SetEventHandler, and sprites without it ignore the event.
void Sprite::OnMouseDown() {
  if (m_bHasMouseHandlers) QueueEvent(kClipMouseDown, kOnMouseDown, false);
}
void Sprite::OnMouseMove() {
  if (m_bHasMouseHandlers) QueueEvent(kClipMouseMove, kOnMouseMove, false);
}
void Sprite::OnMouseUp() {
  if (m_bHasMouseHandlers) QueueEvent(kClipMouseUp, kOnMouseUp, false);
}
void Sprite::OnKeyDown() {
  if (m_bHasKeyHandlers) DispatchClipEvent(kClipKeyDown, false);
}
void Sprite::OnKeyUp() {
  if (m_bHasKeyHandlers) DispatchClipEvent(kClipKeyUp, false);
}
void Sprite::OnRollOver() {
  if (m_bEnabled) QueueEvent(kClipRollOver, kOnRollOver, false);
}
void Sprite::OnRollOut() {
  if (m_bEnabled) QueueEvent(kClipRollOut, kOnRollOut, false);
}
void Sprite::OnDragOver() {
  if (m_bEnabled) QueueEvent(kClipDragOver, kOnDragOver, false);
}
void Sprite::OnDragOut() {
  if (m_bEnabled) QueueEvent(kClipDragOut, kOnDragOut, false);
}
void Sprite::OnPress() {
  if (m_bEnabled) QueueEvent(kClipPress, kOnPress, false);
}
void Sprite::OnRelease() {
  if (m_bEnabled) QueueEvent(kClipRelease, kOnRelease, false);
}
void Sprite::OnReleaseOutside() {
  if (m_bEnabled) QueueEvent(kClipReleaseOutside, kOnReleaseOutside, false);
}

// The sprite's own key press action comes first, and if it matches the children are not asked. A
// hidden or disabled sprite shuts out its children as well.
bool Sprite::OnKeyPress() {
  if (!m_bVisible || !m_bEnabled) return false;
  if (m_bHasKeyHandlers && DispatchClipEvent(kClipKeyPress, false)) return true;
  return m_children.OnKeyPress();
}

// The children go first, and the unload event is queued while this sprite is not yet marked as
// removed. The test at the top keeps a second call from queuing the event again.
void Sprite::Remove() {
  if (m_bRemoved) return;
  m_children.RemoveAll();
  QueueEvent(kClipUnload, kOnUnload, true);
  DisplayObject::Remove();
}

bool Sprite::HitTestPoint(float x, float y) {
  if (!BoundsTracking()) return false;
  return m_children.HitTestPoint(x, y);
}

// A sprite acting as a button answers for its whole content: a hit on a child returns the sprite,
// and the children are not targets themselves. Otherwise the choice is left to the children.
DisplayObject* Sprite::FindMouseTarget(float x, float y) {
  if (m_bActsAsButton) return (m_bVisible && BoundsTracking() && m_children.HitTestPoint(x, y)) ? this : nullptr;
  return m_children.FindMouseTarget(x, y);
}

void Sprite::Dispose() {
  // The parent may be gone already: only what the sprite holds itself is let go.
  CancelLoad(m_pPendingLoad);
  CancelLoad(m_pLoadedMovie);
  ReleaseHandlers();
  DisplayObject::Dispose();
}

// A value that is not a function clears the slot. The flags are only ever raised here, so clearing
// a handler leaves them set. A handler for kOnRelease (10) raises both the mouse and the button
// flag, one for kOnData (8) neither.
void Sprite::SetEventHandler(const Value& value, int nNameId) {
  const int nSlot = nNameId - kFirstHandlerName;
  if (nSlot < 0 || nSlot >= kHandlerCount) return;
  const intptr_t nCode = value.Code();
  Closure* pNew = nullptr;
  if (nCode == kTypeNativeFunction || nCode == kTypeFunction || nCode == kTypeNativeClass)
    pNew = MakeClosure(m_pLibrary->m_pInterpreter, value, vexil::GetScriptObject(m_pLibrary->m_pInterpreter, this));
  Closure* pOld = m_apHandlers[nSlot];
  m_apHandlers[nSlot] = pNew;
  Release(pOld);
  if (!pNew) return;
  if (nSlot == kOnKeyDown || nSlot == kOnKeyUp) m_bHasKeyHandlers = true;
  if ((nSlot >= kOnMouseMove && nSlot <= kOnMouseUp) || nSlot >= kOnPress) m_bHasMouseHandlers = true;
  if (nSlot >= kOnPress) m_bActsAsButton = true;
}

Closure* Sprite::GetEventHandler(int nNameId) const {
  const int nSlot = nNameId - kFirstHandlerName;
  return (nSlot >= 0 && nSlot < kHandlerCount) ? m_apHandlers[nSlot] : nullptr;
}

// ---- contents and loading -------------------------------------------------------------------

void Sprite::CancelLoad(LoadEventImpl*& pLoad) {
  // The caller's pointer is cleared before anything else is called, so a nested call finds nothing
  // to cancel. The stream owner is told before the memory is freed, as it was handed this object
  // by RequestLoad.
  LoadEventImpl* l = pLoad;
  if (!l) return;
  pLoad = nullptr;
  if (MovieStreamOwner* o = m_pLibrary->m_pStreamOwner) o->CancelLoad(l->m_pMovie, l);
  l->~LoadEventImpl();
  Free(l);
}

void Sprite::ResetContents() {
  // The sprite falls back to its parent's movie, so nothing it keeps points into a movie that
  // the load object lets go of.
  if (m_pParent) m_pMovie = m_pParent->m_pMovie;
  m_pDefinition = nullptr;
  m_bStopped = true;
  m_bTimelineControlled = false;
  m_nNextDepth = 0;
  m_nCurrentFrame = -1;
  m_nFrameCount = 0;
  ReleaseHandlers();
  if (Object* o = ObjectOfValue(m_scriptObject)) o->EmptyMembers();
  // Comes after the definition and movie pointers were reset, because they may point into the data
  // this load keeps alive.
  CancelLoad(m_pLoadedMovie);
  m_bUnloadPending = false;
}

// The caller must have called ResetContents and checked that the load has a movie with data. A
// movie without properties yields kNoIndex as its root.
void Sprite::InstallLoadedMovie(LoadEventImpl* l) {
  MovieData* d = l->m_pMovie->GetMovieData();
  m_pMovie = d;
  m_pRootCache = nullptr;
  const uint32_t nRoot = d->pProperties ? ReadU32(d->pProperties, 20) : kNoIndex;
  m_pDefinition = d->SpriteOf(nRoot);
  m_nCharacterId = int32_t(nRoot);
  m_nFrameCount = int32_t(FrameCountOf(m_pDefinition));
  // Advance goes on after this call, so it steps from -1 to 0 and frame 0 runs within the same
  // Advance, behind the load event queued below.
  m_nCurrentFrame = -1;
  m_bTimelineControlled = true;
  m_children.Resize(DepthSlots(m_pDefinition));
  m_bStopped = false;
  m_bVisible = true;
  QueueEvent(kClipLoad, kOnLoad, true);
  DispatchClipEvent(kClipData, false);
}

// Accepts a bare file name only. "menu.bin" passes, while "a/menu.bin", "c:menu" and "a..b" are
// refused. Bytes from 0x80 up pass, so UTF-8 names work.
bool IsMovieName(const char* p, size_t n) {
  if (!p || n == 0 || n > kMaxMovieNameLength) return false;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t c = uint8_t(p[i]);
    // No device prefix, no path separator, no parent step, no control byte.
    if (c < 0x20 || c == ':' || c == '/' || c == '\\' || c == 0x7F) return false;
    if (c == '.' && i + 1 < n && p[i + 1] == '.') return false;
  }
  return true;
}

// True means the load was accepted, not that it is done; Advance reports progress, errors and
// completion. A root cannot load.
bool Sprite::LoadMovie(const InternedName* pURL, Object* pListener) {
  if (!m_pParent) return false;
  if (!pURL || !IsMovieName(pURL->Text(), pURL->Length())) return false;
  // Follows the name check, so a refused name leaves the present contents alone. Once past this
  // point they are gone even if the request fails.
  UnloadMovie();
  if (!m_pPendingLoad) {
    void* p = Allocate(m_pLibrary->m_pMemory, sizeof(LoadEventImpl));
    if (!p) return false;
    m_pPendingLoad = new (p) LoadEventImpl(m_pPlayer, this);
  }
  LoadEventImpl* l = m_pPendingLoad;
  l->m_pURL = pURL;
  l->SetListener(pListener);
  MovieStreamOwner* o = m_pLibrary->m_pStreamOwner;
  if (!o) {
    // Without a load service the URL names a movie registered with this library instance, and
    // nothing else: its data is delivered at once and the frame loop reports it.
    Movie* pFound = m_pLibrary->FindMovie(pURL->Text());
    const MovieData* d = pFound ? pFound->GetMovieData() : nullptr;
    if (d) {
      // Kept between 1 and the largest int32, because Advance reads a total of 0 as not finished.
      // An image of 3000000000 bytes reports 2147483647.
      const int32_t nBytes = d->nImageSize == 0 ? 1 : d->nImageSize > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(d->nImageSize);
      l->SetProgress(pFound, nBytes, nBytes);
      return true;
    }
  }
  if (!o || !o->RequestLoad(l)) {
    l->m_pURL = nullptr;
    l->SetListener(nullptr);
    return false;
  }
  return true;
}

// Children leave at once, but the sprite's own contents stay until the next Advance. The sprite is
// hidden in the meantime, and InstallLoadedMovie makes it visible again.
void Sprite::UnloadMovie() {
  m_children.RemoveAll();
  QueueEvent(kClipUnload, kOnUnload, true);
  CancelLoad(m_pPendingLoad);
  m_bUnloadPending = true;
  m_bVisible = false;
  if (!m_bRemoved && m_pPlayer->m_pState->pLive != this) {
    // To the front of the live list.
    PlayerState& s = *m_pPlayer->m_pState;
    // The sprite is not the head of the list here, so unlinking it needs no change to s.pLive.
    if (m_pPrev) m_pPrev->m_pNext = m_pNext;
    if (m_pNext) m_pNext->m_pPrev = m_pPrev;
    m_pPrev = nullptr;
    m_pNext = s.pLive;
    if (s.pLive) s.pLive->m_pPrev = this;
    s.pLive = this;
  }
}

// ---- movie-clip operations ------------------------------------------------------------------

Sprite* Sprite::NewChildSprite(const MovieData::SpriteEntry* pDefinition, int32_t nCharacterId, DisplayObject* pParent,
                               const InternedName* pName, int32_t nDepth, const uint8_t* pClips, uint32_t nClips) {
  // Serves the calls below that create clips from scripts. Null comes back for a parent that is
  // not a sprite, a depth outside 0 to kMaxScriptDepth or a limit reached. The placement id is -1,
  // as no timeline record stands behind the clip.
  DisplayList* pList = ChildListOf(pParent);
  // A removed parent is never visited again: a child made under it would never be freed.
  if (!pList || pParent->m_bRemoved || nDepth < 0 || nDepth > kMaxScriptDepth || Nesting(pParent) >= kMaxNesting ||
      m_pPlayer->m_pState->nObjects >= kMaxDisplayObjects)
    return nullptr;
  auto* s = NewDisplayObject<Sprite>(m_pLibrary, m_pPlayer, pParent->m_pMovie, pParent, nCharacterId, -1, nDepth,
                                     pDefinition, pClips, nClips);
  if (!s) return nullptr;
  s->m_pInstanceName = pName;
  s->LinkLive();
  // The sprite is already in the live list, so on failure it has to be removed the regular way and
  // not just forgotten.
  if (!pList->InsertAtDepth(s, nDepth)) {
    s->Remove();
    return nullptr;
  }
  if (s->m_pClassName) vexil::GetScriptObject(m_pLibrary->m_pInterpreter, s);
  s->Initialize();
  return s;
}

Sprite* Sprite::CreateEmptyMovieClip(const InternedName* pName, int32_t nDepth) {
  return NewChildSprite(nullptr, 0, this, pName, nDepth, nullptr, 0);
}

// The copy shares the definition and clip actions and starts from its first frame. Children that
// scripts added to the original are not passed on.
Sprite* Sprite::DuplicateMovieClip(const InternedName* pName, int32_t nDepth) {
  if (!m_pParent || m_pParent->GetType() != kDisplaySprite) return nullptr;
  return static_cast<Sprite*>(m_pParent)
      ->NewChildSprite(m_pDefinition, m_nCharacterId, m_pParent, pName, nDepth, m_pClipActions, m_nClipActions);
}

const InternedName* Sprite::LinkageName() const {
  if (!m_pMovie || !m_pDefinition || !m_pDefinition->pChunk) return nullptr;
  const uint32_t nName = ReadU32(m_pDefinition->pChunk, 16);
  return nName == kNoIndex ? nullptr : MovieString(m_pMovie, nName);
}

Sprite* Sprite::AttachMovie(const InternedName* pLinkage, const InternedName* pName, int32_t nDepth) {
  const MovieData* m = m_pMovie;
  if (!pLinkage || !m->pSprites) return nullptr;
  // Searches only this sprite's movie and takes the first definition whose linkage name is the
  // same interned string.
  for (uint32_t i = 0; i < m->nSprites; ++i) {
    const MovieData::SpriteEntry& e = m->pSprites[i];
    if (!e.pChunk) continue;
    const uint32_t nName = ReadU32(e.pChunk, 16);
    if (nName == kNoIndex || MovieString(m, nName) != pLinkage) continue;
    return NewChildSprite(&e, int32_t(ReadU32(e.pChunk, 8)), this, pName, nDepth, nullptr, 0);
  }
  return nullptr;
}

void RemoveMovieClip(DisplayObject* o) {
  // Negative depths belong to the timeline, so its children cannot be removed this way.
  if (!o || o->m_nDepth < 0 || !o->m_pParent) return;
  DisplayObject* pParent = o->m_pParent;
  DisplayList* pList = pParent->GetType() == kDisplaySprite   ? &static_cast<Sprite*>(pParent)->Children()
                       : pParent->GetType() == kDisplayButton ? &static_cast<Button*>(pParent)->Children()
                                                              : nullptr;
  // The object has to be the one found at its depth; otherwise a stale pointer would take out
  // whatever sits there now.
  if (!pList || pList->FindAtDepth(o->m_nDepth) != o) return;
  pList->EraseAtDepth(o->m_nDepth);
  o->Remove();
}

void RemoveChild(Sprite* pParent, DisplayObject* pChild) {
  if (!pParent || !pChild || pChild->m_pParent != pParent) return;
  if (pChild->m_nDepth >= 0) {
    RemoveMovieClip(pChild);
    return;
  }
  // Undoes the shift from PlaceObject, where slot 3 became 3 - kTimelineDepthBias. The sum is 64
  // bits wide, so it cannot overflow.
  const int64_t nSlot = int64_t(pChild->m_nDepth) + kTimelineDepthBias;
  if (nSlot >= 0 && pParent->Children().GetSlot(uint32_t(nSlot)) == pChild)
    pParent->Children().RemoveSlot(uint32_t(nSlot));
}

void SwapDepths(DisplayObject* o, int32_t nDepth) {
  if (!o || nDepth == o->m_nDepth || !o->m_pParent || o->m_pParent->GetType() != kDisplaySprite) return;
  DisplayList& list = static_cast<Sprite*>(o->m_pParent)->Children();
  DisplayObject* pOther = list.FindAtDepth(nDepth);
  const int32_t nOldDepth = o->m_nDepth;
  if (!list.MoveToDepth(nOldDepth, nDepth, o)) return;
  if (pOther) {
    // Placement ids stay with the depth, not the object. PlaceObject compares them per slot, so
    // the timeline still finds the id it expects and does not replace the swapped child.
    std::swap(o->m_nPlacementId, pOther->m_nPlacementId);
    o->TakeTransformControl();
    pOther->TakeTransformControl();
  } else {
    o->m_nPlacementId = -1;
  }
}

bool HitTestObject(const DisplayObject* a, const DisplayObject* b) {
  if (!a || !b || !a->m_pPlayer->m_pState->bBoundsTracking) return false;
  const float* p = a->m_afBounds;
  const float* q = b->m_afBounds;
  // Bounds are left, top, right and bottom. The comparisons are strict, so boxes that only touch
  // do not hit: with x ranges 0 to 10 and 10 to 20, the test 10 < 10 fails.
  return q[0] < p[2] && q[2] > p[0] && q[1] < p[3] && q[3] > p[1];
}

DisplayObject* ResolvePath(DisplayObject* pFrom, const char* t, size_t n) {
  // Each step takes a part of the path; a path of more steps than this names nothing.
  constexpr int kMaxSteps = 256;
  for (int nSteps = 0; pFrom && nSteps < kMaxSteps; ++nSteps) {
    if (n == 0) return pFrom;
    // A leading ".." needs a parent that is a sprite, and only the end of the path or a slash may
    // follow it.
    if (n >= 2 && t[0] == '.' && t[1] == '.') {
      DisplayObject* pParent = pFrom->m_pParent;
      if (!pParent || pParent->GetType() != kDisplaySprite) return nullptr;
      if (n == 2) return pParent;
      if (t[2] != '/') return nullptr;
      pFrom = pParent;
      t += 3;
      n -= 3;
      continue;
    }
    // A slash at the start of what remains goes to the root, also in mid-path: "a//b" takes "a/"
    // first, then "/" leads to the root, where "b" is looked up.
    if (t[0] == '/') {
      pFrom = pFrom->GetRoot();
      ++t;
      --n;
      continue;
    }
    if (pFrom->GetType() != kDisplaySprite) return nullptr;
    const NameTable& names = pFrom->m_pLibrary->m_pInterpreter->Names();
    DisplayList& list = static_cast<Sprite*>(pFrom)->Children();
    // Only prefixes as long as a sprite child's name can name one.
    const size_t nLongest = list.LongestSpriteName();
    DisplayObject* pNext = nullptr;
    size_t nRest = 0;
    // Tries the shortest prefix first. For "a.b/c" that is "a", and only if no sprite has that
    // name, "a.b", so names containing a dot can still be reached.
    for (size_t i = 0; i < n && i <= nLongest; ++i) {
      if (t[i] != '/' && t[i] != '.') continue;
      const InternedName* pPart = names.Find(NameTable::Hash(t, i), t, i);
      DisplayObject* c = pPart ? list.FindByName(pPart) : nullptr;
      if (c && c->GetType() == kDisplaySprite) {
        pNext = c;
        nRest = i + 1;
        break;
      }
    }
    if (!pNext) {
      // With no sprite left to step into, the whole rest has to be the name of a child. This child
      // may be of any type, so a path can end at a button or text.
      const InternedName* pWhole = names.Find(NameTable::Hash(t, n), t, n);
      return pWhole ? list.FindByName(pWhole) : nullptr;
    }
    pFrom = pNext;
    t += nRest;
    n -= nRest;
  }
  return nullptr;
}

// Buttons give null here although they have children of their own, which is why scripts cannot
// create clips inside them.
DisplayList* ChildListOf(DisplayObject* p) {
  return (p && p->GetType() == kDisplaySprite) ? &static_cast<Sprite*>(p)->Children() : nullptr;
}

Sprite* CreateRootSprite(Player* pPlayer, MovieData* pMovie) {
  if (!pMovie || !pMovie->pProperties) return nullptr;
  const uint32_t nId = ReadU32(pMovie->pProperties, 20);
  const MovieData::SpriteEntry* pDefinition = pMovie->SpriteOf(nId);
  if (!pDefinition) return nullptr;
  Sprite* p = NewDisplayObject<Sprite>(pPlayer->m_pLibrary, pPlayer, pMovie, nullptr, int32_t(nId), -1,
                                       -kTimelineDepthBias, pDefinition);
  if (!p) return nullptr;
  p->LinkLive();
  // Without a parent this only sets the playhead to -1, so no script of the movie runs before the
  // first Advance.
  p->Initialize();
  p->m_pInstanceName = pPlayer->m_pLibrary->InternName("");
  return p;
}

}  // namespace vexil
