// The units as the object layer and the game resource read them. No unit is built yet: the unit
// manager holds no unit (every look-up is null) unless one is stored with SetUnit (tests).
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Unit {
public:
  virtual ~COrv7Unit() = default;
  bool IsPlayerUnit() const { return m_bPlayer != 0; }
  bool IsOtherPlayerUnit() const { return m_bOtherPlayer != 0; }
  bool IsBotUnit() const { return IsBot(); }
  // A bot's unit (activated by the side with authority after a re-creation).
  virtual bool IsBot() const { return m_bBot != 0; }

  int32_t m_nSide = 0;
  int32_t m_nOnlineKey = 0;
  int32_t m_nSessionPlayer = -1;
  // Flight-path keys, ended by the first 0.
  int32_t m_anPathKeys[6] = {0, 0, 0, 0, 0, 0};
  // The unit data's path group and entry keys (the unit's flight path).
  int32_t m_nPathGroupKey = 0;
  int32_t m_nPathEntryKey = 0;
  uint8_t m_bPlayer = 0;
  uint8_t m_bOtherPlayer = 0;
  uint8_t m_bBot = 0;
};

class COrv7UnitManager {
public:
  static constexpr int32_t kUnits = 309;
  static COrv7UnitManager& GetInstance();
  // The unit of id 0..308, null otherwise or when none is held.
  COrv7Unit* GetUnit(int32_t nUnit) const {
    return nUnit >= 0 && nUnit < kUnits ? m_apUnits[nUnit] : nullptr;
  }
  // Stores (or with null removes) a unit; the caller keeps it.
  void SetUnit(int32_t nUnit, COrv7Unit* pUnit) {
    if (nUnit >= 0 && nUnit < kUnits) m_apUnits[nUnit] = pUnit;
  }
  // Removes the unit from the table; nothing under mission rules or for null.
  void RemoveUnit(COrv7Unit* pUnit);

private:
  COrv7Unit* m_apUnits[kUnits] = {};
};

// The unit factory re-creates the unit of an online player (null: none made).
COrv7Unit* RecreatePlayerUnit(int32_t nSessionPlayer);
// Activates an online unit.
void SetOnlineActive(COrv7Unit* pUnit, bool bActive);
// Nonzero while the network game reports a session state that blocks aircraft changes; 0 with no
// network game.
int32_t IsOnlinePlay();

}  // namespace ORV
