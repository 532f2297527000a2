// The weapon models: eleven default actors from the mission's weapon model package, up to four
// extra actors of the player's special weapons, and the actor drawn for each weapon type.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Actor;
class COrv7Arms;
class COrv7ObjBase;
}  // namespace ORV

class COrv7ArmsResource {
public:
  static constexpr int32_t kDefaults = 11;
  static constexpr int32_t kExtras = 4;
  static constexpr int32_t kTypes = 76;

  COrv7ArmsResource() = default;
  virtual ~COrv7ArmsResource();
  COrv7ArmsResource(const COrv7ArmsResource&) = delete;
  COrv7ArmsResource& operator=(const COrv7ArmsResource&) = delete;

  void Load();
  void LoadExtraPackages();
  void AssignDefaults();
  void Reset();
  void ReleaseAll();
  ORV::COrv7Actor* GetModelFor(int32_t nType, const ORV::COrv7ObjBase* pOwner) const;
  ORV::COrv7Actor* GetModel(const ORV::COrv7Arms* pWeapon) const;
  // Points a type at an actor; ignored outside types 0..75.
  void SetTypeModel(int32_t nType, ORV::COrv7Actor* pActor);
  // Points the type at extra actor [variant]; ignored outside types 0..75 and variants 0..3.
  void SetTypeExtraModel(int32_t nType, int32_t nVariant);

  // The framework's names: load, reload after a player switch, release at teardown.
  void Refresh() { Reset(); LoadExtraPackages(); }
  void Release() { ReleaseAll(); }

  ORV::COrv7Actor* m_apDefaults[kDefaults] = {};
  ORV::COrv7Actor* m_apExtras[kExtras] = {};
  ORV::COrv7Actor* m_apTypes[kTypes] = {};
};
