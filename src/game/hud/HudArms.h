// The arms part of the flight HUD: shows the overlay of the selected special weapon, the bomb
// sight for kinds 14 to 17 and the SAAM guidance display for kind 10.
#pragma once
#include <cstdint>

#include "core/math/Vector.h"

struct SArmsWeapon;

// A fixed pool of nodes on two rings through sentinels: the free ring and the active ring (in
// the order taken). Indices below N are nodes; N is the active sentinel, N + 1 the free one.
template <class Node, int32_t N>
class COrv7HudNodePool {
public:
  static constexpr int32_t kCapacity = N;
  static constexpr int32_t kEnd = N;
  COrv7HudNodePool() { Clear(); }
  void Clear() {
    Link(kEnd, kEnd);
    Link(kFree, kFree);
    for (int32_t i = 0; i < N; ++i) {
      m_aNodes[i] = Node();
      PushBack(kFree, i);
    }
    m_nActive = 0;
  }
  bool IsFull() const { return m_nActive >= N; }
  int32_t ActiveCount() const { return m_nActive; }
  int32_t FreeCount() const { return N - m_nActive; }
  // The oldest active node, kEnd when none.
  int32_t First() const { return m_aNext[kEnd]; }
  int32_t Next(int32_t i) const { return m_aNext[i]; }
  // A free node moved to the end of the active ring, -1 when none is free.
  int32_t Take() {
    const int32_t i = m_aNext[kFree];
    if (i == kFree) return -1;
    Unlink(i);
    PushBack(kEnd, i);
    ++m_nActive;
    return i;
  }
  void Release(int32_t i) {
    if (i < 0 || i >= N || !m_abActive[i]) return;
    Unlink(i);
    m_aNodes[i] = Node();
    PushBack(kFree, i);
    --m_nActive;
  }
  Node& operator[](int32_t i) { return m_aNodes[i]; }
  const Node& operator[](int32_t i) const { return m_aNodes[i]; }

private:
  static constexpr int32_t kFree = N + 1;
  void Link(int32_t a, int32_t b) {
    m_aNext[a] = b;
    m_aPrev[b] = a;
  }
  void Unlink(int32_t i) { Link(m_aPrev[i], m_aNext[i]); }
  void PushBack(int32_t nRing, int32_t i) {
    Link(m_aPrev[nRing], i);
    Link(i, nRing);
    if (i < N) m_abActive[i] = nRing == kEnd;
  }
  Node m_aNodes[N];
  int32_t m_aNext[N + 2] = {};
  int32_t m_aPrev[N + 2] = {};
  bool m_abActive[N] = {};
  int32_t m_nActive = 0;
};

// The identity of a registered weapon (its owner id and shot serial, as the weapon manager finds
// it), kept in place of a pointer to a weapon that may end.
struct SHudArmsKey {
  int32_t bHeld = 0;
  int32_t nOwnerId = -1;
  int32_t nShotSerial = 0;
  int32_t nClass = 0;
  static SHudArmsKey Of(const SArmsWeapon& weapon);
  bool Matches(const SArmsWeapon& weapon) const;
};

// The bomb sight: the predicted impact marker with its guide line, the markers of released bombs
// and the approach markers of the area weapon.
class COrv7HudBomb {
public:
  static constexpr int32_t kBombNodes = 36;
  static constexpr int32_t kAreaNodes = 2;
  static constexpr int32_t kBombKind = 2;
  static constexpr int32_t kExcludedType = 27;
  static constexpr int32_t kAreaType = 14;

  struct BombMarkerNode {
    SHudArmsKey bomb;
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    float fRadius = 0.0f;
    int32_t bAlert = 0;
  };
  struct AreaMarkerNode {
    SHudArmsKey weapon;
    zylib::Vector4 position = {0.0f, 0.0f, 0.0f, 1.0f};
    zylib::Vector4 direction = {0.0f, 0.0f, 0.0f, 0.0f};
    float fSize = 0.0f;
  };

  virtual ~COrv7HudBomb();
  void Reset();
  void Update(float fDelta);
  void Draw();
  void OnWeaponAppeared(const SArmsWeapon& weapon);
  void OnWeaponRemoved(const SArmsWeapon& weapon);
  void DrawGuideLine(const zylib::Vector4& marker) const;
  static void DrawAreaMarker(const zylib::Vector4& direction, const zylib::Vector4& position, float fSize);
  // 1.5 times the tuned area-marker size.
  static float AreaSize();

  int32_t m_bMarkerVisible = 0;
  zylib::Vector4 m_vMarker = {0.0f, 0.0f, 0.0f, 1.0f};
  float m_fMarkerRadius = 80.0f;
  int32_t m_bMarkerAlert = 0;
  COrv7HudNodePool<BombMarkerNode, kBombNodes> m_bombs;
  COrv7HudNodePool<AreaMarkerNode, kAreaNodes> m_areas;
  int32_t m_nWeaponKind = 15;
  int32_t m_nResets = 0;
  int32_t m_nUpdates = 0;
  int32_t m_nDraws = 0;
};

// The SAAM guidance display: a seeker circle ahead of the aircraft.
class COrv7Hud_SAAM {
public:
  virtual ~COrv7Hud_SAAM();
  void Draw();
  int32_t m_nDraws = 0;
};

class COrv7HudArms {
public:
  static constexpr int32_t kNoWeapon = 8;
  static constexpr int32_t kSaamKind = 10;

  virtual ~COrv7HudArms();
  void Reset();
  // Reads the player's selected weapon kind (kNoWeapon without a player or a selected slot).
  void Update(float fDelta);
  void Draw();
  void OnObjectAdded(const SArmsWeapon* pObject);
  void OnObjectRemoved(const SArmsWeapon* pObject);
  static bool IsBombKind(int32_t nKind) { return nKind >= 14 && nKind <= 17; }

  int32_t m_nWeaponKind = kNoWeapon;
  COrv7HudBomb m_bomb;
  COrv7Hud_SAAM m_saam;
};
