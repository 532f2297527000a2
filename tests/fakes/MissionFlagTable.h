// Mission flags addressed by index for the unit, AI and fuzz tests: a flight mission control made
// current with 64 plain flags (no rules), flag i at index i.
#pragma once
#include <cstdint>

#include "MissionFlagListFake.h"
#include "game/mission/FlightMissionControl.h"

namespace testflags {

struct Table {
  static constexpr int32_t kFlags = 64;
  Table() {
    for (int32_t i = 0; i < kFlags; ++i) list.Add(0x7E570000u + static_cast<uint32_t>(i));
    control.SetFlagList(list.Build());
    control.m_missionFlag.Build(&list.list, 1);
    control.m_missionFlag.Reset();
    COrv7FlightMissionControl::SetCurrent(&control);
  }
  ~Table() {
    if (COrv7FlightMissionControl::GetCurrent() == &control) COrv7FlightMissionControl::SetCurrent(nullptr);
  }
  MissionFlagListFake list;
  COrv7FlightMissionControl control;
};

inline Table*& Current() {
  static Table* p = nullptr;
  return p;
}
inline void ClearAll() {
  delete Current();
  Current() = nullptr;
}
// Sets flag nId (0..63) to the value, making the table on first use.
inline void Define(int32_t nId, int32_t nValue) {
  if (!Current()) Current() = new Table();
  Current()->control.m_missionFlag.ApplyOperation(nId, nValue, 0);
}
inline const COrv7MissionFlag::Record* Find(int32_t nId) {
  return Current() ? Current()->control.m_missionFlag.GetRecord(nId) : nullptr;
}

}  // namespace testflags
