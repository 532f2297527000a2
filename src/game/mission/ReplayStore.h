// The replay store as objects record into it. No replay is recorded yet: records are dropped.
#pragma once
#include <cstdint>

class COrv7ReplayStore {
public:
  // An effect start of an object (record kind 22: object, kind, value).
  static void RecordObjEffect(const void* /*pObj*/, int32_t /*nKind*/, int32_t /*nValue*/) {}
  // An effect stop (record kind 23: object, 1 shot-down or 2 damage).
  static void RecordObjEffectStop(const void* /*pObj*/, int32_t /*nWhich*/) {}
};
