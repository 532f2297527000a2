// What the hub's event parts share: the services, object readings, handles and packet writing.
#pragma once
#include <cstdint>
#include <cstring>

#include "game/mission/ObjHandle.h"
#include "game/mission/PlayMode.h"
#include "game/mission/event/MissionEventServices.h"

namespace orv_event {

using Call = COrv7MissionEventServices::ECall;

inline COrv7MissionEventServices& Services() { return COrv7MissionEventServices::Get(); }

inline bool Info(const ORV::COrv7ObjBase* pObj, SMissionObjectInfo* pOut) {
  return pObj && Services().GetObjectInfo(pObj, pOut);
}

inline bool IsPlayer(const ORV::COrv7ObjBase* pObj) {
  SMissionObjectInfo i;
  return Info(pObj, &i) && i.bPlayer;
}

inline void Request(Call eCall, const ORV::COrv7ObjBase* pA = nullptr, const ORV::COrv7ObjBase* pB = nullptr,
                    int32_t nValue = 0) {
  Services().Request(eCall, pA, pB, nValue);
}

// The 4-byte handle of an object (the empty handle for none).
inline uint32_t HandleOf(const ORV::COrv7ObjBase* pObj) {
  ORV::COrv7ObjHandle h;
  if (pObj) h.Set(pObj);
  uint32_t u = 0;
  std::memcpy(&u, &h, sizeof(u));
  return u;
}

inline void PutU32(uint8_t* p, uint32_t u) { std::memcpy(p, &u, sizeof(u)); }
inline void PutI32(uint8_t* p, int32_t n) { std::memcpy(p, &n, sizeof(n)); }
inline void PutF32(uint8_t* p, float f) { std::memcpy(p, &f, sizeof(f)); }
inline int32_t GetI32(const uint8_t* p) {
  int32_t n = 0;
  std::memcpy(&n, p, sizeof(n));
  return n;
}
inline uint16_t GetU16(const uint8_t* p) {
  uint16_t n = 0;
  std::memcpy(&n, p, sizeof(n));
  return n;
}

inline constexpr uint8_t kToAll = 0xE0;
inline constexpr uint8_t kToHost = 0x40;

inline void Send(int32_t nType, const void* pPayload, size_t uSize, uint8_t uDestination = kToAll) {
  Services().SendPacket(nType, pPayload, uSize, uDestination);
}

// The DFM notice (mission packet type 18): both handles, the code byte and its parameter.
inline void SendDfmNotice(uint8_t uCode, const ORV::COrv7ObjBase* pOwner, const ORV::COrv7ObjBase* pPartner,
                          uint8_t uParameter = 0x2A) {
  uint8_t ab[10] = {};
  PutU32(ab, HandleOf(pOwner));
  PutU32(ab + 4, HandleOf(pPartner));
  ab[8] = uCode;
  ab[9] = uParameter;
  Send(18, ab, sizeof(ab));
}

}  // namespace orv_event
