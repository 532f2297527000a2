// The unit manager as the game resource calls it. No unit exists yet: every look-up finds none.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7Unit {
public:
  virtual ~COrv7Unit() = default;
  // A bot's unit (activated by the side with authority after a re-creation).
  virtual bool IsBot() const { return false; }
  int32_t m_nSessionPlayer = -1;
};

class COrv7UnitManager {
public:
  static COrv7UnitManager& GetInstance();
  // The unit of the index, or null.
  COrv7Unit* GetUnit(int32_t nIndex);
  // Removes the unit from the table; nothing under mission rules or for null.
  void RemoveUnit(COrv7Unit* pUnit);
};

// The unit factory re-creates the unit of an online player (null: none made).
COrv7Unit* RecreatePlayerUnit(int32_t nSessionPlayer);
// Activates an online unit.
void SetOnlineActive(COrv7Unit* pUnit, bool bActive);
// Nonzero while the network game reports a session state that blocks aircraft changes; 0 with no
// network game.
int32_t IsOnlinePlay();

}  // namespace ORV
