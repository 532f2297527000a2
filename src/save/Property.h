// The global property object as the title and aircraft-selection modes read it, and the
// unlock list of the top menu. No save data is read into them yet: a fresh property has no
// play, and no unlock is ever raised.
#pragma once
#include <cstdint>

struct SOrv7PlayRecord {
  int32_t nLevel = 0;
  int32_t nMissionId = 0;
};

class COrv7Property {
public:
  static COrv7Property& GetInstance();
  // The program's language index (0 English, 1 Japanese, 2 French ... 8 Polish), asked anew on
  // every call from the source the process shell installs; 0 until one is installed.
  static int32_t DetectLanguage();
  // Null goes back to 0.
  static void SetLanguageSource(int32_t (*pfnSource)());
  // 1 campaign, 2 free mission, other values replay.
  int32_t m_nSequenceMode = 0;
  SOrv7PlayRecord m_aPlay[3];
  uint8_t m_bAircraftChosen = 0;
  uint8_t m_bSelectAircraft = 0;
  // The last top-menu choice.
  int32_t m_nTitleChoice = 0;

  // The play record of the sequence mode (1 and 2 pick theirs, others the third).
  SOrv7PlayRecord& GetCurrentPlay();
};

class COrv7SavePropertyUnlockList {
public:
  static COrv7SavePropertyUnlockList& GetInstance();
  // Re-evaluates every unlock condition; none is defined yet.
  void Update() {}
  // Newly raised unlocks (0) and the first one's message id (-1 without one).
  int32_t CountNew(int32_t* pnFirstMessage) const {
    if (pnFirstMessage) *pnFirstMessage = -1;
    return 0;
  }
  void Raise(int32_t /*nMessage*/, int32_t /*nLevel*/) {}
};
