// The display object with its own timeline and child list: frames of place, modify and remove
// records, key-frame rebuilds, clip events, script handlers, the movie-clip operations and
// movies loaded into it.
#pragma once
#include <cstdint>

#include "vexil/DisplayObject.h"
#include "vexil/MovieData.h"
#include "vexil/builtin/DisplayList.h"

namespace vexil {

class Closure;
class LoadEventImpl;
class Object;

// Clip-event bits.
enum ClipEvent : uint32_t { kClipLoad = 0x1, kClipUnload = 0x2, kClipEnterFrame = 0x4, kClipMouseMove = 0x8,
                            kClipMouseDown = 0x10, kClipMouseUp = 0x20, kClipKeyDown = 0x40, kClipKeyUp = 0x80,
                            kClipData = 0x100, kClipPress = 0x200, kClipRelease = 0x400,
                            kClipReleaseOutside = 0x800, kClipRollOut = 0x1000, kClipRollOver = 0x2000,
                            kClipDragOut = 0x4000, kClipDragOver = 0x8000, kClipKeyPress = 0x10000,
                            kClipConstruct = 0x20000 };

// Placements deeper than this many ancestors are skipped (a sprite may place itself).
constexpr int kMaxNesting = 32;
// A player holds at most this many display objects; creations past it place nothing.
constexpr uint32_t kMaxDisplayObjects = 1u << 17;
// Frame commands a player's timelines execute in one step at most; the rest of a jump's frames
// are skipped.
constexpr uint32_t kFrameCommandBudget = 1u << 20;

class Sprite : public DisplayObject {
public:
  static constexpr int kHandlerCount = 16;

  Sprite(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
         int32_t nDepth, const MovieData::SpriteEntry* pDefinition, const uint8_t* pClipActions = nullptr,
         uint32_t nClipActions = 0);
  ~Sprite() override;

  int GetType() const override { return kDisplaySprite; }
  void Advance() override;
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
  void OnKeyDown() override;
  void OnKeyUp() override;
  void OnRollOver() override;
  void OnRollOut() override;
  void OnDragOver() override;
  void OnDragOut() override;
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;
  bool OnKeyPress() override;
  void Remove() override;
  bool HitTestPoint(float x, float y) override;
  DisplayObject* FindMouseTarget(float x, float y) override;
  void Dispose() override;

  // Once the sprite is linked in: a sprite with a parent queues its load event and handler and
  // executes frame 0 at once; the root waits for its first Advance.
  void Initialize();
  // Frames are 1-based; 0 and frames past the end go to frame 1.
  void GotoFrame(int32_t nFrame);
  bool GotoLabel(const InternedName* pLabel);
  void Play() { m_bStopped = false; }
  void Stop() { m_bStopped = true; }
  void NextFrame();
  void PrevFrame();
  bool IsPlaying() const { return !m_bStopped; }
  uint32_t GetLabelCount() const;
  const InternedName* GetLabelName(uint32_t i) const;
  // 1-based; -1 past the end.
  int32_t GetLabelFrame(uint32_t i) const;
  // The first clip-action record whose event is among the bits: run at once or queued.
  bool DispatchClipEvent(uint32_t nBits, bool bImmediate);

  // Movie-clip operations (names interned by the caller).
  Sprite* CreateEmptyMovieClip(const InternedName* pName, int32_t nDepth);
  Sprite* DuplicateMovieClip(const InternedName* pName, int32_t nDepth);
  Sprite* AttachMovie(const InternedName* pLinkage, const InternedName* pName, int32_t nDepth);
  // The symbol name its definition is exported under; null without one.
  const InternedName* LinkageName() const;
  int32_t TakeCounter() { return m_nNextDepth++; }
  // Refused (false, nothing requested) for the root and for a URL that is no movie name; else
  // what the load service answers.
  bool LoadMovie(const InternedName* pURL, Object* pListener);
  void UnloadMovie();
  int32_t GetBytesLoaded() const { return m_nLastLoaded; }
  int32_t GetBytesTotal() const { return m_nLastTotal; }
  LoadEventImpl* GetPendingLoad() const { return m_pPendingLoad; }
  // By interned name id (34 to 49, "onLoad" to "onDragOver"): a function value stores a
  // closure of it bound to the sprite's script object; any other value clears the slot.
  void SetEventHandler(const Value& value, int nNameId);
  Closure* GetEventHandler(int nNameId) const;

  DisplayList& Children() { return m_children; }
  int32_t GetCurrentFrame() const { return m_nCurrentFrame; }
  int32_t GetFrameCount() const { return m_nFrameCount; }

  const MovieData::SpriteEntry* m_pDefinition;
  DisplayList m_children;
  int32_t m_nCurrentFrame = -1;
  int32_t m_nFrameCount = 0;
  bool m_bStopped = false;
  bool m_bHasMouseHandlers = false;
  bool m_bHasKeyHandlers = false;
  bool m_bActsAsButton = false;
  bool m_bUnloadPending = false;
  Closure* m_apHandlers[kHandlerCount] = {};
  const uint8_t* m_pClipActions;
  uint32_t m_nClipActions;
  LoadEventImpl* m_pLoadedMovie = nullptr;
  LoadEventImpl* m_pPendingLoad = nullptr;
  int32_t m_nLastLoaded = 0;
  int32_t m_nLastTotal = 0;
  int32_t m_nNextDepth = 0;

private:
  void QueueHandler(int nSlot, bool bEvenIfRemoved);
  void QueueEvent(uint32_t nBit, int nSlot, bool bEvenIfRemoved);
  void ReleaseHandlers();
  void ExecuteFrames(int32_t nFrom, int32_t nTo, bool bSkipPlacements);
  void ExecuteCommands(const uint8_t* pHead, bool bLastFrame, bool bSkipPlacements, bool bKeyFrame);
  void PlaceObject(const uint8_t* pRecord);
  void ApplyReferences(DisplayObject* pObject, uint32_t nMatrix, uint32_t nMultiply, uint32_t nOffset);
  void RebuildTo(int32_t nKeyFrameIndex, int32_t nTarget);
  // The index of the last key frame at or before the frame, or -1.
  int32_t KeyFrameAtOrBefore(int32_t nFrame) const;
  void ResetContents();
  void InstallLoadedMovie(LoadEventImpl* pLoad);
  void CancelLoad(LoadEventImpl*& pLoad);
  Sprite* NewChildSprite(const MovieData::SpriteEntry* pDefinition, int32_t nCharacterId, DisplayObject* pParent,
                         const InternedName* pName, int32_t nDepth, const uint8_t* pClips, uint32_t nClips);
  int m_nExecuting = 0;
  int32_t m_nDeferredGoto = 0;  // a goto that arrived while frames were executing
};

// Makes the object of a character id of the movie (by its dictionary kind) with its placement
// id and depth, linked at the front of the live list; null for an id that is no definition,
// placements nested too deep, a player holding too many objects, or memory running out.
// Buttons come in the up state; sprites are not initialised.
DisplayObject* CreateCharacter(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, uint32_t nCharacterId,
                               int32_t nPlacementId, int32_t nDepth, const uint8_t* pClips = nullptr,
                               uint32_t nClips = 0);
// Copies the colour and matrix references of a record into an object (none: -1; out of range:
// unchanged).
void ApplyRecordReferences(DisplayObject* pObject, const MovieData* pMovie, uint32_t nMatrix, uint32_t nMultiply,
                           uint32_t nOffset);

// A URL a script may load: the name of registered movie data, never a path. At most
// kMaxMovieNameLength bytes; no device prefix (':'), separator ('/', '\\'), "..", or control byte.
constexpr size_t kMaxMovieNameLength = 255;
bool IsMovieName(const char* pURL, size_t nLength);

// Target paths of script ("", "..", "../rest", "/rest", names separated by '/' or '.').
DisplayObject* ResolvePath(DisplayObject* pFrom, const char* pPath, size_t nLength);
// Script-created children: removeMovieClip (depths of 0 and above only) and the remove-child
// operation (timeline children too).
void RemoveMovieClip(DisplayObject* pObject);
void RemoveChild(Sprite* pParent, DisplayObject* pChild);
void SwapDepths(DisplayObject* pObject, int32_t nDepth);
bool HitTestObject(const DisplayObject* pObject, const DisplayObject* pOther);

// The child list of a sprite, or null for other kinds.
DisplayList* ChildListOf(DisplayObject* pObject);

// Makes a player's root sprite from the movie's root sprite definition; null when the movie
// names no sprite or memory ran out.
Sprite* CreateRootSprite(Player* pPlayer, MovieData* pMovie);

}  // namespace vexil
