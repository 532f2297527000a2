// The replay store as objects record into it. No replay is recorded yet: records are dropped
// (a camera event's last record is kept for inspection).
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

class COrv7ReplayStore {
public:
  // An effect start of an object (record kind 22: object, kind, value).
  static void RecordObjEffect(const void* /*pObj*/, int32_t /*nKind*/, int32_t /*nValue*/) {}
  // An effect stop (record kind 23: object, 1 shot-down or 2 damage).
  static void RecordObjEffectStop(const void* /*pObj*/, int32_t /*nWhich*/) {}
  // A camera-modifier start or stop (record kind 29, 44 bytes); nothing while playback runs.
  static void RecordCameraEvent(const void* pRecord, size_t uSize) {
    CameraEvents& e = GetCameraEvents();
    if (!pRecord || uSize != sizeof(e.abLast)) return;
    std::memcpy(e.abLast, pRecord, uSize);
    ++e.nCount;
  }
  // A camera event the game director handled (40 bytes); nothing while playback runs.
  static void RecordDirectorEvent(const void* pRecord, size_t uSize) {
    DirectorEvents& e = GetDirectorEvents();
    if (!pRecord || uSize != sizeof(e.abLast)) return;
    std::memcpy(e.abLast, pRecord, uSize);
    ++e.nCount;
  }
  struct DirectorEvents {
    int32_t nCount = 0;
    uint8_t abLast[40] = {};
  };
  static DirectorEvents& GetDirectorEvents() {
    static DirectorEvents s;
    return s;
  }
  struct CameraEvents {
    int32_t nCount = 0;
    uint8_t abLast[44] = {};
  };
  static CameraEvents& GetCameraEvents() {
    static CameraEvents s;
    return s;
  }
};
