/*
 * Turns the map data's placed-object list into registered map objects and gives them their pose
 * and hit points on activation. CreatePlacedObjects reads the records through SPlacedObjectList,
 * stores the pose in m_placement and sets the delayed-activation flag. Activate relies on that
 * flag to fetch the object information and to start the object from the stored pose.
 */
#include "game/object/ObjMapobj.h"

#include <cmath>
#include <cstring>

#include "app/info/InfoTables.h"
#include "engine/model/Actor.h"
#include "game/mission/PlayMode.h"
#include "game/object/ObjActorFactory.h"
#include "game/object/ObjFactoryBase.h"
#include "game/object/core/ObjManager.h"

namespace ORV {

COrv7ObjMapobj::COrv7ObjMapobj() = default;
COrv7ObjMapobj::~COrv7ObjMapobj() = default;

void COrv7ObjMapobj::BindComponents() {
  COrv7ObjGround::BindComponents();
  if (m_attribute.m_uFlags & kDelayedActivation) {
    m_life.SetMaxHp(1.0f);
    m_life.m_fHitPoints = 1.0f;
  }
}

void COrv7ObjMapobj::Activate() {
  COrv7ObjBase::Activate();
  if (m_attribute.m_uFlags & kDelayedActivation) {
    if (m_nTypeId != 0) {
      const COrv7ObjectInformation& info = COrv7ObjectInformation::GetInstance();
      if (const uint8_t* pRec = info.FindRecord(m_nTypeId)) {
        int32_t nHp;
        float fExtra;
        std::memcpy(&nHp, pRec + 16, 4);
        std::memcpy(&fExtra, pRec + 28, 4);
        // A negative value sets a status bit and zero changes nothing, so both keep the single hit
        // point from BindComponents; 250 becomes both the maximum and the current value.
        if (nHp < 0) {
          m_attribute.SetStatusFlags(m_attribute.m_uStatus | 0x2u);
        } else if (nHp > 0) {
          m_life.SetMaxHp(static_cast<float>(nHp));
          m_life.m_fHitPoints = static_cast<float>(nHp);
        }
        if (fExtra > 0.0f) {
          m_attribute.m_uFlags |= 0x8000000u;
          m_attribute.m_afScale[0] = fExtra;
        }
      }
    }
    m_next = m_placement;
    UpdateTransform(true);
    SyncModel(0, m_current, this);
  }
  if (const COrv7Actor* pActor = GetActor()) {
    const uint32_t u = pActor->m_uFlags;
    // The category becomes ground when none of the four bits 0xF00000 is set or when 0x400000 is:
    // flags 0x500000 pass, 0x100000 keeps the old category.
    if ((u & 0xF00000u) == 0 || (u & 0x400000u) != 0) m_nCategory = kObjCategoryGround;
  }
}

bool SPlacedObjectList::Attach(const void* pItem, size_t uSize) {
  // Cleared first, so a failed Attach leaves an empty list. The item is not copied and must
  // outlive the list.
  m_pItem = nullptr;
  m_uCount = 0;
  m_bLong = false;
  if (!pItem || uSize < kHeader) return false;
  m_pItem = static_cast<const uint8_t*>(pItem);
  uint32_t uCount, uFlags;
  std::memcpy(&uCount, m_pItem, 4);
  std::memcpy(&uFlags, m_pItem + 4, 4);
  m_bLong = (uFlags & kLongForm) != 0;
  const size_t uRecord = m_bLong ? kLongRecord : kShortRecord;
  // The stored count is cut to the whole records that fit: 100 bytes in the short form hold (100 -
  // 8) / 32 = 2, even if the count says 5.
  const uint64_t uFit = (uSize - kHeader) / uRecord;
  m_uCount = static_cast<uint32_t>(uCount < uFit ? uCount : uFit);
  return true;
}

SPlacedObjectList::Record SPlacedObjectList::GetRecord(uint32_t i) const {
  Record r{};
  // An index out of range gives a record of zeros.
  if (!m_pItem || i >= m_uCount) return r;
  const uint8_t* p = m_pItem + kHeader + static_cast<size_t>(i) * (m_bLong ? kLongRecord : kShortRecord);
  std::memcpy(&r.uModelId, p, 4);
  std::memcpy(&r.uTypeKey, p + 4, 4);
  std::memcpy(r.afPosition, p + 8, 12);
  std::memcpy(&r.nWord, p + 20, 4);
  std::memcpy(&r.fYawDegrees, p + 24, 4);
  std::memcpy(&r.nWord2, p + 28, 4);
  if (m_bLong) std::memcpy(&r.uNameKey, p + 32, 4);
  return r;
}

int32_t CreatePlacedObjects(const void* pItem, size_t uSize, const CKeyedTableText* pTypeKeys, bool bSetup,
                            CDplPackage* pModels) {
  SPlacedObjectList list;
  COrv7ObjManager* pManager = CurrentObjManager();
  if (!pManager || !list.Attach(pItem, uSize)) return 0;
  const COrv7ObjectInformation& info = COrv7ObjectInformation::GetInstance();
  int32_t nMade = 0;
  for (uint32_t i = 0; i < list.GetCount(); ++i) {
    const SPlacedObjectList::Record r = list.GetRecord(i);
    COrv7Actor* pActor = pModels ? BuildMapObjActor(static_cast<int32_t>(r.uModelId), pModels) : nullptr;
    // The cast is unchecked: kind 2 must give a COrv7ObjMapobj.
    auto* pObj = static_cast<COrv7ObjMapobj*>(COrv7Obj_FactoryBase::CreateByUnitKind(2, false));
    if (!pObj) {
      // The actor has no model to go to yet, so it is deleted here. Objects made earlier stay
      // registered, and the return value counts them.
      delete pActor;
      break;
    }
    if (pActor) pObj->m_model.SetActor(pActor);
    pObj->m_nSide = 0;
    pObj->m_nOptionWord = 0;
    pObj->m_attribute.m_uNameKey = r.uNameKey;
    const int32_t nInfoKey = pTypeKeys ? pTypeKeys->GetValue(static_cast<int32_t>(r.uTypeKey)) : 0;
    // An object without a known type key is still placed, but gets no type id, class or extra word
    // here.
    if (nInfoKey != 0 && info.Exists(nInfoKey)) {
      pObj->m_nTypeId = nInfoKey;
      pObj->m_nAircraftClass = COrv7Obj_FactoryBase::GetAircraftClass(pObj);
      pObj->m_nObjInfoValue = COrv7Obj_FactoryBase::GetObjInfoValue(pObj);
      pObj->m_attribute.m_auExtra[0] = static_cast<uint32_t>(r.nWord);
    }
    // At a yaw of 90 degrees s is 1 and c is 0, so forward becomes (1, 0, 0).
    const float fYaw = r.fYawDegrees * 0.017453292f;
    const float s = std::sin(fYaw), c = std::cos(fYaw);
    zylib::Matrix34& m = pObj->m_placement.m_mtxRotation;
    // Right (cos, 0, -sin), up, forward (sin, 0, cos): a turn, never a mirror.
    m.row[0] = {c, 0.0f, -s, 0.0f};
    m.row[1] = {0.0f, 1.0f, 0.0f, 0.0f};
    m.row[2] = {s, 0.0f, c, 0.0f};
    pObj->m_placement.m_vPosition = {r.afPosition[0], r.afPosition[1], r.afPosition[2], 1.0f};
    pObj->m_current = pObj->m_placement;
    pObj->m_next = pObj->m_placement;
    pObj->m_model.m_nMode = 1;
    // The value includes kDelayedActivation, without which Activate would ignore m_placement.
    pObj->m_attribute.m_uFlags |= 0x10000300u;
    pObj->m_attribute.m_nDrawClass = 0;
    if (!COrv7PlayMode::IsPilotMission()) pObj->EnsureScriptControl();
    if (bSetup) pObj->Setup();
    // A refused object is not counted and has to be destroyed here; the remaining records are
    // dropped.
    if (pManager->RegisterObj(pObj, kObjIdAnyFree) < 0) {
      COrv7Obj_FactoryBase::DestroyObj(pObj);
      break;
    }
    ++nMade;
  }
  return nMade;
}

}  // namespace ORV
