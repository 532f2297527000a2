// The lock parameter record head of a weapon type: which objects the weapon may lock.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7ObjBase;

struct SArmsLockParams {
  enum : uint8_t { kLocksFlag80 = 0x1, kLocksFlag02 = 0x2 };
  uint8_t auHead[2] = {0, 0};
  uint8_t uLockFlags = kLocksFlag80 | kLocksFlag02;  // byte 2
  uint8_t uPad = 0;
  float afReload[2] = {0.2f, 0.2f};
};

// The record of the type for the owner; every type answers the default record until the
// weapon templates carry their own.
const SArmsLockParams* GetArmsLockParams(int32_t nType, const COrv7ObjBase* pOwner);

}  // namespace ORV
