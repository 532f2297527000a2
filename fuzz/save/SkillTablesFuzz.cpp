// The skill list and the effect-kind list. The first four input bytes give the skill list's
// length, the rest splits into the two blobs. Every id and kind the tables name is then asked
// of the table and evaluated for a deck of the first six skills.
#include <cstdint>
#include <cstring>
#include <vector>

#include "SplitInput.h"
#include "save/progression/SkillDataBase.h"
#include "save/progression/SkillManager.h"

namespace {
volatile float g_fSink = 0.0f;

SOrv7SkillWorld Fighter() {
  SOrv7SkillWorld w;
  w.pfnAircraft = [](int32_t, uint32_t* pu) {
    *pu = 1;
    return true;
  };
  return w;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzzsplit::Blobs b;
  if (!fuzzsplit::Split(pData, nSize, &b)) return 0;
  COrv7SkillDataBase& db = COrv7SkillDataBase::GetInstance();
  db.Load(b.first.data(), b.uFirstSize, b.second.data(), b.uSecondSize);
  COrv7SkillManager::SetWorld(Fighter());
  COrv7SkillManager m;
  int32_t anDeck[6] = {-1, -1, -1, -1, -1, -1};
  int32_t n = 0;
  for (int32_t id = db.GetLowestId(); id <= db.GetHighestId() && n < 6; ++id)
    if (db.IsValidId(id)) anDeck[n++] = id;
  m.SetDeck(0, anDeck);
  for (int32_t id : anDeck) {
    const COrv7SkillDataBase::Entry* p = db.GetEntry(id);
    if (!p) continue;
    g_fSink = static_cast<float>(int64_t{db.GetPrice(id)} + db.GetWeaponRequirementClass(id) + db.IsShared(id));
    for (const COrv7SkillDataBase::Effect& e : p->aEffect)
      if (m.CheckEffect(e.nKind)) g_fSink = m.GetEffectValue();
    const int32_t anWeapons[4] = {6, 15, 18, 19};
    g_fSink = db.IsUsable(0xF, id, 1, 0, false, anWeapons) ? 1.0f : 0.0f;
  }
  for (int32_t k = -2; k < 70; ++k) g_fSink = m.CheckEffect(k) ? m.GetEffectValue() : 0.0f;
  COrv7SkillManager::SetWorld(SOrv7SkillWorld{});
  db.Unload();
  return 0;
}
