/*
 * Copies the director state that belongs to one camera event into a record, and plays such a
 * record back by restoring that state and raising the event. Both directions sort events into the
 * same groups, so a field added to a group must be handled in both. Playback checks the whole
 * record before it writes anything, so a dropped one leaves the director unchanged.
 */
#include "game/camera/CameraEventRecord.h"

#include <cmath>
#include <cstring>

#include "engine/draw/EngineSync.h"
#include "game/camera/CameraGameDirector.h"

namespace ORV {

namespace {

bool IsNone(const COrv7ObjHandle& h) { return h.m_nId == -1 && h.m_uGeneration == 0xFF && h.m_uZero == 0; }
// An empty handle is valid, but one that names an object must still find it.
bool ResolvesOrNone(const COrv7ObjHandle& h) { return IsNone(h) || h.Get() != nullptr; }

bool IsFocusEvent(int32_t n) { return n == 27 || n == 32 || n == 33; }
bool IsTargetEvent(int32_t n) { return n == 6 || n == 40 || n == 24 || n == 28 || n == 30 || n == 36; }

}  // namespace

bool BuildCameraEventRecord(const COrv7CameraGameDirector& d, int32_t nEvent, CameraEventRecord* pOut) {
  // On refusal pOut is left unwritten.
  if (nEvent < 0 || nEvent >= COrv7CameraGameDirector::kEventCount) return false;
  if (nEvent == 15 || nEvent == 16 || nEvent == 17 || nEvent == 31) return false;
  const int32_t nCamera = d.GetCameraNumber();
  if (nEvent == 59 && nCamera >= 32 && nCamera <= 35) return false;
  CameraEventRecord r{};
  r.event = nEvent;
  r.object = COrv7ObjHandle();
  r.second = COrv7ObjHandle();
  const CameraEventContext& ctx = d.m_eventContext;
  if (IsFocusEvent(nEvent)) {
    r.object = d.m_focus.target;
    r.passLabel = d.m_focus.passLabel;
    // Event 27 carries no shot index; it stays 0 from the initialisation.
    if (nEvent != 27) r.shotIndex = d.m_focus.shotIndex;
  } else if (IsTargetEvent(nEvent)) {
    r.object = ctx.target;
    r.sequenceKind = ctx.sequenceKind;
  } else if (nEvent == 23) {
    r.object = ctx.chasedWeapon;
    r.second = ctx.chasedOwner;
  }
  *pOut = r;
  return true;
}

bool PlayCameraEventRecord(COrv7CameraGameDirector* pDirector, const void* pRecord, size_t uSize) {
  CameraEventRecord r;
  const char* pszWhy = nullptr;
  if (!pDirector || !pRecord || uSize != sizeof(r)) {
    pszWhy = "size";
  } else {
    // Copied out because the raw bytes need not be aligned for the record type.
    std::memcpy(&r, pRecord, sizeof(r));
    if (r.event < 0 || r.event >= COrv7CameraGameDirector::kEventCount)
      pszWhy = "event";
    else if (!ResolvesOrNone(r.object) || !ResolvesOrNone(r.second))
      pszWhy = "object";
    else if (r.passLabel < 0 || r.passLabel > 99)
      pszWhy = "pass label";
    else if (r.shotIndex < 0 || r.shotIndex >= kCameraEventShotLimit)
      pszWhy = "shot index";
    else if (!std::isfinite(r.position[0]) || !std::isfinite(r.position[1]) || !std::isfinite(r.position[2]))
      pszWhy = "position";
  }
  if (pszWhy) {
    QX::EngineDebugPrint("camera event record dropped: %s\n", pszWhy);
    return false;
  }
  CameraEventContext& ctx = pDirector->m_eventContext;
  if (IsFocusEvent(r.event)) {
    pDirector->m_focus.target = r.object;
    pDirector->m_focus.passLabel = r.passLabel;
    pDirector->m_focus.shotIndex = r.shotIndex;
  } else if (IsTargetEvent(r.event)) {
    ctx.target = r.object;
    ctx.sequenceKind = r.sequenceKind;
  } else if (r.event == 23) {
    ctx.chasedWeapon = r.object;
    ctx.chasedOwner = r.second;
  }
  // Raised last, so the event finds the record's state already in place.
  pDirector->RaiseEvent(r.event);
  return true;
}

}  // namespace ORV
