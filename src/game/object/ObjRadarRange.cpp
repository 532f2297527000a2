/*
 * Maps an object's address to a record that stays owned by the caller, in a fixed table scanned
 * from the start on each call, where a null object pointer marks a free entry.
 */
#include "game/object/ObjRadarRange.h"

#include <cstdint>

namespace ORV {

namespace {

constexpr int32_t kRecords = 64;
struct Entry {
  const COrv7ObjBase* pObj;
  const SObjRadarRange* pRecord;
};
Entry s_aEntries[kRecords] = {};

}  // namespace

const SObjRadarRange* GetObjRadarRange(const COrv7ObjBase* pObj) {
  if (!pObj) return nullptr;
  for (const Entry& e : s_aEntries)
    if (e.pObj == pObj) return e.pRecord;
  return nullptr;
}

void SetObjRadarRange(const COrv7ObjBase* pObj, const SObjRadarRange* pRecord) {
  if (!pObj) return;
  Entry* pFree = nullptr;
  for (Entry& e : s_aEntries) {
    if (e.pObj == pObj) {
      if (pRecord) {
        e.pRecord = pRecord;
      } else {
        e = Entry{nullptr, nullptr};
      }
      return;
    }
    // Note the first free entry but keep scanning: the object may sit further on and must not get
    // a second entry.
    if (!pFree && !e.pObj) pFree = &e;
  }
  if (pRecord && pFree) *pFree = Entry{pObj, pRecord};
}

}  // namespace ORV
