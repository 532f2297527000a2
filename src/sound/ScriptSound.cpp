/*
 * Resolves a script's bank index and cue name to a slot and cue id once, at registration.
 */
#include "sound/ScriptSound.h"

#include "core/NameHash.h"
#include "sound/Sound.h"

int32_t COrv7ScriptSound::BankSlot(int32_t nBankIndex) {
  static constexpr int32_t kSlots[kBanks] = {0, 1, 2, 11};
  return nBankIndex >= 0 && nBankIndex < kBanks ? kSlots[nBankIndex] : -1;
}

void COrv7ScriptSound::Register(const char* pszName, int32_t nKey, int32_t nBankIndex, const char* pszCue) {
  const int32_t nSlot = BankSlot(nBankIndex);
  COrv7Sound* s = GetSoundManager();
  if (nSlot < 0 || !s || !pszCue) return;
  // The bank must already be loaded here, because a lookup that gives -1 drops the entry silently.
  const int32_t nCue = s->GetCueId(static_cast<uint32_t>(nSlot), pszCue);
  if (nCue == -1) return;
  m_entries.push_back({CalcCrc32(pszName), nKey, nSlot, nCue});
}
