// The special-weapon icon row: one icon per missile of the selected special weapon, dimmed while
// not ready, the first ones in the alert colour for the locked candidates; a fired missile's icon
// fades out upwards and the row slides along to close the gap.
#pragma once
#include <cstdint>

#include "game/hud/HudPartCounts.h"

class COrv7HudArmsIcon : public COrv7HudPartCounts {
public:
  enum : int32_t { kReady = 0, kFading = 1, kGone = 2, kNotReady = 3 };
  static constexpr int32_t kEntries = 12;
  static constexpr float kFadeTime = 0.6f;
  static constexpr float kSpacing = 14.0f;
  static constexpr float kSlideMax = 168.0f;   // the slide grows only while at most this
  static constexpr float kRelaxRate = 120.0f;  // virtual pixels per second
  static constexpr float kRowY = 390.0f;
  static constexpr float kRise = 20.0f;        // virtual pixels per second of fade

  struct Entry {
    int32_t nState = kReady;
    float fTime = 0.0f;
  };

  COrv7HudArmsIcon() { Clear(); }
  virtual ~COrv7HudArmsIcon();
  void Reset() {
    ++m_nResets;
    Clear();
  }
  void Update(float fDelta);
  void Draw();

  // The icon objects of the weapon at position 0..3 of the aircraft's special weapons.
  static int32_t IconObject(int32_t nPosition) { return 417 + nPosition; }
  static int32_t DimIconObject(int32_t nPosition) { return 422 + nPosition; }

  Entry m_aEntries[kEntries];
  uint32_t m_uReady = 0;
  uint32_t m_uLocked = 0;
  uint32_t m_uMissiles = 0;
  float m_fSlide = 0.0f;
  int32_t m_nIconObject = 406;
  int32_t m_nDimIconObject = 421;
  int32_t m_bShown = 0;

private:
  void Clear();
  // Entries that stand for missiles: the missile count, at most the entries.
  int32_t Used() const { return m_uMissiles < static_cast<uint32_t>(kEntries) ? static_cast<int32_t>(m_uMissiles) : kEntries; }
};
