// The display object with its own timeline and child list. Only what the player needs of it is
// here: the root of a player, its children, its event handlers and its frame counter.
#pragma once
#include <cstdint>

#include "vexil/DisplayObject.h"
#include "vexil/MovieData.h"
#include "vexil/builtin/DisplayList.h"

namespace vexil {

class Closure;

class Sprite : public DisplayObject {
public:
  static constexpr int kHandlerCount = 16;

  Sprite(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
         int32_t nDepth, const MovieData::SpriteEntry* pDefinition);
  ~Sprite() override;

  int GetType() const override { return kDisplaySprite; }
  void Advance() override;
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;
  void OnMouseDown() override;
  void OnMouseMove() override;
  void OnMouseUp() override;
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

  // Once the sprite is linked in: a sprite with a parent queues its load handler; the root
  // waits for its first Advance.
  void Initialize();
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
  Closure* m_apHandlers[kHandlerCount] = {};

private:
  void QueueHandler(int nSlot, bool bEvenIfRemoved);
  void ReleaseHandlers();
};

// The child list of a sprite, or null for other kinds.
DisplayList* ChildListOf(DisplayObject* pObject);

// Makes a player's root sprite from the movie's root sprite definition; null when the movie
// names no sprite or memory ran out.
Sprite* CreateRootSprite(Player* pPlayer, MovieData* pMovie);

}  // namespace vexil
