// Buttons: the records of the current state (up, over, down) as children, condition actions on
// pointer transitions and key presses, and the script handlers stored on them.
#pragma once
#include "vexil/DisplayObject.h"
#include "vexil/MovieData.h"
#include "vexil/builtin/DisplayList.h"

namespace vexil {

class Closure;

enum ButtonState : uint16_t { kButtonDown = 0x2, kButtonOver = 0x4, kButtonUp = 0x8 };

class Button : public DisplayObject {
public:
  static constexpr int kHandlerCount = 9;

  Button(Player* pPlayer, MovieData* pMovie, DisplayObject* pParent, int32_t nCharacterId, int32_t nPlacementId,
         int32_t nDepth, const MovieData::ButtonEntry* pDefinition);
  ~Button() override;

  int GetType() const override { return kDisplayButton; }
  void Advance() override {}
  void UpdateTransform() override;
  void Render(Renderer* pRenderer) override;
  void OnRollOver() override;
  void OnRollOut() override;
  void OnDragOver() override;
  void OnDragOut() override;
  void OnPress() override;
  void OnRelease() override;
  void OnReleaseOutside() override;
  bool OnKeyPress() override;
  void Remove() override;
  DisplayObject* FindMouseTarget(float x, float y) override;
  void Dispose() override;

  // Replaces the children by the records of the state bits.
  void SetState(uint16_t nState);
  // The first matching condition record queues its block; whether one matched.
  bool RunConditionActions(uint16_t nBits);
  // Name ids 40, 41 and 43-49; others do nothing.
  void SetEventHandler(const Value& value, int nNameId);
  Closure* GetEventHandler(int nNameId) const;

  DisplayList& Children() { return m_children; }

  const MovieData::ButtonEntry* m_pDefinition;
  DisplayList m_children;
  Closure* m_apHandlers[kHandlerCount] = {};
  bool m_bHasMouseHandlers;
  bool m_bHasKeyHandlers;

private:
  void Transition(uint16_t nState, uint16_t nBits, int nSlot);
  void ReleaseHandlers();
};

}  // namespace vexil
