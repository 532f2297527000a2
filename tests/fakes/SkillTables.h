// Skill tables in their stored form for tests: a skill list and an effect-kind list built from
// rows, loaded into the running skill database while the object lives.
#pragma once
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "save/progression/SkillDataBase.h"

namespace fakes {

struct SkillRow {
  int32_t nId;
  int32_t nPrice = 0;
  int32_t nWeaponRequirement = 0;
  uint32_t uCategoryMask = 0xF;
  uint32_t uPlayMask = 0xF;
  int32_t nShared = 0;
  int32_t nCondition = 0;
  // Up to five {kind, own, team, extra}.
  std::vector<COrv7SkillDataBase::Effect> effects = {};
};

struct KindRow {
  int32_t nKind;
  int32_t nMode;
  float fUpper = 100.0f;
  float fLower = -100.0f;
};

inline std::vector<int32_t> SkillListBlob(const std::vector<SkillRow>& rows) {
  std::vector<int32_t> blob(3 + rows.size() * 27, 0);
  blob[2] = static_cast<int32_t>(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    COrv7SkillDataBase::Entry e{};
    const SkillRow& r = rows[i];
    e.nId = r.nId;
    e.nPrice = r.nPrice;
    e.nWeaponRequirement = r.nWeaponRequirement;
    e.uCategoryMask = r.uCategoryMask;
    e.uPlayMask = r.uPlayMask;
    e.nShared = r.nShared;
    e.nCondition = r.nCondition;
    for (size_t k = 0; k < r.effects.size() && k < 5; ++k) e.aEffect[k] = r.effects[k];
    std::memcpy(&blob[3 + i * 27], &e, sizeof(e));
  }
  return blob;
}

// Records 0..highest kind; kinds not listed are additive (mode 0).
inline std::vector<int32_t> KindListBlob(const std::vector<KindRow>& rows, int32_t nKinds = 60) {
  std::vector<int32_t> blob(3 + static_cast<size_t>(nKinds) * 6, 0);
  for (const KindRow& r : rows) {
    if (r.nKind < 0 || r.nKind >= nKinds) continue;
    COrv7SkillDataBase::EffectKind k{0, r.nMode, r.fUpper, r.fLower, 0, 0};
    std::memcpy(&blob[3 + static_cast<size_t>(r.nKind) * 6], &k, sizeof(k));
  }
  return blob;
}

// Loads the rows into the running database and unloads them again.
class LoadedSkills {
public:
  LoadedSkills(const std::vector<SkillRow>& skills, const std::vector<KindRow>& kinds = {})
      : m_skills(SkillListBlob(skills)), m_kinds(KindListBlob(kinds)) {
    COrv7SkillDataBase::GetInstance().Load(m_skills.data(), static_cast<uint32_t>(m_skills.size() * 4), m_kinds.data(),
                                           static_cast<uint32_t>(m_kinds.size() * 4));
  }
  ~LoadedSkills() { COrv7SkillDataBase::GetInstance().Unload(); }
  LoadedSkills(const LoadedSkills&) = delete;
  LoadedSkills& operator=(const LoadedSkills&) = delete;

private:
  std::vector<int32_t> m_skills;
  std::vector<int32_t> m_kinds;
};

// A menu row {id, icon class 0 aircraft / 1 weapon / 2 other, price, shared, shown value, marks}.
inline SkillRow MenuSkill(int32_t nId, int32_t nClass, int32_t nPrice, int32_t nShared, int32_t nValue,
                          uint32_t uMarks = 0) {
  SkillRow r{nId};
  r.nPrice = nPrice;
  r.nWeaponRequirement = nClass == 0 ? 0 : nClass == 1 ? 4 : 1;
  r.uCategoryMask = uMarks;
  r.nShared = nShared;
  r.effects = {{1, 0.0f, 0.0f, nValue}};
  return r;
}

}  // namespace fakes
