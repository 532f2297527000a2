// The mission's flags by id as the units read and change them. Least form: the mission state
// does not define them yet; a plain table that tests (and later the mission load) fill.
#pragma once
#include <cstdint>

class COrv7MissionFlag {
public:
  // The flag of that id; null when the mission has none.
  static COrv7MissionFlag* Find(int32_t nId);
  // Adds the flag (or sets the value of an existing one).
  static void Define(int32_t nId, int32_t nValue);
  static void ClearAll();
  // Operation 0 sets the value, 1 adds it, 2 sets a random value from 1 to the value; only with
  // authority and for a flag the mission has.
  static void Apply(int32_t nId, int32_t nValue, int32_t nOperation);

  int32_t m_nId = 0;
  int32_t m_nValue = 0;
};
