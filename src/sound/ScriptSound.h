// The cues mission scripts register by name and key; the mission sound plays them on its flags.
#pragma once
#include <cstdint>
#include <vector>

struct COrv7ScriptSoundEntry {
  uint32_t uNameHash;  // CalcCrc32 of the registered name
  int32_t nKey;
  int32_t nSlot;  // bank slot
  int32_t nCue;
};

class COrv7ScriptSound {
public:
  static constexpr int32_t kBanks = 4;
  static constexpr int32_t kReserved = 32;

  COrv7ScriptSound() { m_entries.reserve(kReserved); }
  virtual ~COrv7ScriptSound() = default;

  // Bank index 0..3 is bank slot 0, 1, 2 or 11; another index, or a cue the bank does not hold,
  // adds nothing.
  static int32_t BankSlot(int32_t nBankIndex);
  void Register(const char* pszName, int32_t nKey, int32_t nBankIndex, const char* pszCue);
  // Empties the list; its room is kept.
  void Clear() { m_entries.clear(); }
  const std::vector<COrv7ScriptSoundEntry>& GetEntries() const { return m_entries; }

protected:
  std::vector<COrv7ScriptSoundEntry> m_entries;
};
