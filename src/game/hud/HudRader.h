// The flight HUD's radar: a heading-up scope around the player or a north-fixed map of the
// mission area, drawn into drawing target slot 2 during the update and composited onto the HUD.
#pragma once
#include <cstdint>

#include "core/math/Matrix.h"
#include "core/math/Vector.h"
#include "game/hud/HudPartCounts.h"

struct SArmsWeapon;
struct SOrv7EventArea;
class COrv7AsmPath;
class COrv7HudParameter;
namespace ORV {
class COrv7ObjBase;
}

// A doubly linked used list and a free list threaded through caller-supplied nodes.
template <class T>
class FixedList {
public:
  struct Node {
    Node* pPrev;
    Node* pNext;
    T value;
  };
  void Init(Node* pStorage, int32_t nCapacity) {
    m_pHead = m_pTail = nullptr;
    m_pFree = nullptr;
    m_nCount = 0;
    m_nCapacity = nCapacity;
    for (int32_t i = nCapacity - 1; i >= 0; --i) {
      pStorage[i].pPrev = nullptr;
      pStorage[i].pNext = m_pFree;
      pStorage[i].value = T();
      m_pFree = &pStorage[i];
    }
  }
  // False when no free node is left.
  bool PushBack(const T& value) {
    Node* n = m_pFree;
    if (!n) return false;
    m_pFree = n->pNext;
    n->value = value;
    n->pNext = nullptr;
    n->pPrev = m_pTail;
    if (m_pTail) m_pTail->pNext = n; else m_pHead = n;
    m_pTail = n;
    ++m_nCount;
    return true;
  }
  // Unlinks the node and returns it to the free list; gives the next used node.
  Node* Erase(Node* n) {
    Node* pNext = n->pNext;
    if (n->pPrev) n->pPrev->pNext = n->pNext; else m_pHead = n->pNext;
    if (n->pNext) n->pNext->pPrev = n->pPrev; else m_pTail = n->pPrev;
    n->pPrev = nullptr;
    n->pNext = m_pFree;
    n->value = T();
    m_pFree = n;
    --m_nCount;
    return pNext;
  }
  Node* Head() const { return m_pHead; }
  int32_t Count() const { return m_nCount; }
  int32_t Capacity() const { return m_nCapacity; }

private:
  Node* m_pHead = nullptr;
  Node* m_pTail = nullptr;
  Node* m_pFree = nullptr;
  int32_t m_nCount = 0;
  int32_t m_nCapacity = 0;
};

class COrv7HudRader : public COrv7HudPartCounts {
public:
  static constexpr int32_t kModes = 5;
  static constexpr int32_t kTrackCapacity = 16;
  static constexpr int32_t kDrawSlot = 2;
  static constexpr uint32_t kCompositeFlags = 0x8900u;
  static constexpr uint32_t kCompositeTexture = 0xFFFFFFFFu;
  static constexpr uint32_t kToggleInput = 0x800u;
  static constexpr int32_t kToggleCue = 12;
  static constexpr float kDefaultMissionRange = 60000.0f;

  struct ModeEntry {
    float fSize;
    float fAnchorX;
    float fAnchorY;
  };
  // Process-wide; rewritten at the start of every update.
  static ModeEntry s_aModes[kModes];

  COrv7HudRader();
  virtual ~COrv7HudRader();

  void Reset();
  // Selects the view and range, advances the zoom and draws the current view.
  void Update(float fDelta);
  // The composite step (the flight HUD's draw calls it last).
  void Draw() { DrawComposite(); }
  void DrawComposite();
  zylib::Vector2 WorldToRadar(const zylib::Vector4& position) const;
  void DrawBlip(uint32_t uPartA, uint32_t uPartB, uint32_t uColourA, uint32_t uColourB, const zylib::Vector2& position,
                float fRotationDegrees, float fScale, float fAlpha);
  // A full list ignores the call; duplicates are kept. The entry keeps the weapon's identity
  // (owner id, shot serial), not the weapon: drawing resolves it and skips a weapon that ended.
  void AddObject(const SArmsWeapon* pObject);
  // Removes every entry of the object.
  void RemoveObject(const SArmsWeapon* pObject);
  // Scope (mode 0) and map (modes 1 to 4) drawing into drawing target slot 2.
  void DrawScope();
  void DrawMap();
  void DrawGrid();
  void DrawGridLabels();
  void DrawRespawnPoints();
  // Overlays shared by both views.
  void DrawTrackedObjects();
  void DrawPulseCircle(float x, float y, float fWorldRadius, uint32_t uColour, bool bPulse);
  void DrawConeRadars(float fAltitude);
  void DrawMissionArea();
  void DrawEventArea(const SOrv7EventArea& area);
  void DrawAsmPath(const COrv7AsmPath* pPath, const zylib::Vector4& start, int32_t nFollower);
  void DrawEdgeMarker(const ORV::COrv7ObjBase* pObject);
  void DrawRangeTicks(const zylib::Vector2& centre, float fRadius);

  int32_t GetTrackedCount() const { return m_tracked.Count(); }
  float GetSize() const { return s_aModes[m_nMode].fSize; }

  int32_t m_nForceReason = 0;
  int32_t m_nMode = 0;
  int32_t m_nSavedMode = 0;
  float m_fBlinkClock = 0.0f;
  float m_fScopeScale = 0.0f;
  zylib::Matrix34 m_rotation;
  int32_t m_nRangeLevel = 0;
  float m_fRange = 0.0f;
  float m_afRanges[4] = {100.0f, 200.0f, 300.0f, 400.0f};
  float m_fZoomStart = 0.0f;
  float m_fZoomTarget = 0.0f;
  float m_fZoomProgress = 0.0f;
  float m_fHeading = 0.0f;
  zylib::Vector4 m_vPlayer = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fMapScale = 0.0f;
  float m_afMapCentre[2] = {0.0f, 0.0f};
  float m_afGridOrigin[2] = {0.0f, 0.0f};
  float m_afGridCell[2] = {0.0f, 0.0f};
  int32_t m_anGridCount[2] = {0, 0};
  struct TrackEntry {
    const SArmsWeapon* pKey = nullptr;  // compared only, never read after AddObject
    int32_t nOwnerId = -1;
    int32_t nShotSerial = 0;
  };
  FixedList<TrackEntry> m_tracked;
  FixedList<TrackEntry>::Node m_aTrackNodes[kTrackCapacity];
  // The layer of the drawing calls that follow.
  int32_t m_nLayer = 0;

  // Counts of the drawing entry points (tests read them).
  int32_t m_nScopeDraws = 0;
  int32_t m_nMapDraws = 0;

private:
  void SelectView();
  void UpdateScopeRange(float fDelta);
  // What the scope's object pass reads once per frame.
  struct ScopePass {
    ORV::COrv7ObjBase* pPlayer;
    const COrv7HudParameter* pParam;
    float fIconFactor;
    int32_t nTargetId;  // -1 without a target
    bool bDfm;
    int32_t nLetters;
  };
  void DrawScopeObject(ScopePass& pass, ORV::COrv7ObjBase* pObj);
  void DrawMapUnit(ORV::COrv7ObjBase* pPlayer, ORV::COrv7ObjBase* pObj, uint32_t uUnitFlags, int32_t* pnLetters7,
                   int32_t* pnLetters6);
};
