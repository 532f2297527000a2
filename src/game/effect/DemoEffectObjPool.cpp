#include "game/effect/DemoEffectObjPool.h"

#include <new>

#include "core/ProgramHeap.h"
#include "game/effect/Effect.h"
#include "game/mission/ObjHandle.h"

namespace {
COrv7DemoEffectObjPool* g_pPool = nullptr;

void Place(ORV::COrv7Obj& o, const zylib::Vector4& p, const zylib::Matrix34& rotation) {
  o.m_current.SetRotation(rotation);
  o.m_current.m_vPosition = {p.x, p.y, p.z, 1.0f};
}
}  // namespace

void COrv7DemoEffectObjPool::Create() {
  if (!g_pPool) g_pPool = new COrv7DemoEffectObjPool();
}

void COrv7DemoEffectObjPool::Destroy() {
  delete g_pPool;
  g_pPool = nullptr;
}

COrv7DemoEffectObjPool* COrv7DemoEffectObjPool::GetInstance() { return g_pPool; }

COrv7DemoEffectObjPool::COrv7DemoEffectObjPool() {
  // The heap gives raw memory, so the entries are constructed one by one in place; the destructor
  // has to run their destructors by hand before it frees the block.
  void* p = GetProgramHeap().Alloc(sizeof(SEntry) * kEntries);
  if (!p) throw std::bad_alloc();
  m_pEntries = static_cast<SEntry*>(p);
  for (int32_t i = 0; i < kEntries; ++i) ResetEntry(*new (&m_pEntries[i]) SEntry());
  m_nEntries = kEntries;
}

COrv7DemoEffectObjPool::~COrv7DemoEffectObjPool() {
  for (int32_t i = 0; i < m_nEntries; ++i) m_pEntries[i].~SEntry();
  GetProgramHeap().Free(m_pEntries);
}

void COrv7DemoEffectObjPool::ResetEntry(SEntry& e) {
  e.obj.m_nKind = ORV::kObjKindDemoEffect;
  e.obj.m_nTypeId = 0;
  e.obj.m_nCategory = 0;
  e.obj.m_current.SetIdentity();
  e.obj.m_current.m_vPosition.w = 1.0f;
  e.nActive = 0;
  e.nKey = 0;
  e.bInUse = 0;
}

int32_t COrv7DemoEffectObjPool::FirstFree() const {
  for (int32_t i = 0; i < m_nEntries; ++i)
    if (!m_pEntries[i].bInUse) return i;
  // With no free entry the answer is -1, and both start functions give up without evicting
  // anything.
  return -1;
}

void COrv7DemoEffectObjPool::StartEffect(int32_t nNumber, float x, float y, float z, const zylib::Matrix34& rotation,
                                         float fStartTime) {
  const int32_t i = FirstFree();
  if (i < 0) return;
  SEntry& e = m_pEntries[i];
  // The object is placed before the start, because the effect follows it and may read its place at
  // once.
  Place(e.obj, {x, y, z, 1.0f}, rotation);
  if (CEffect::StartDemoEffect(nNumber, &e.obj, fStartTime) != -1)
    e.bInUse = 1;
  else
    e.obj.m_current.SetIdentity();
}

int32_t COrv7DemoEffectObjPool::StartKeyed(uint32_t uKey, int32_t nHoldKey, const zylib::Vector4& position,
                                           const zylib::Matrix34& rotation, int32_t nSourceKind, float fStartTime) {
  const int32_t i = FirstFree();
  if (i < 0) return -1;
  if (StartKeyedAt(i, uKey, nHoldKey, position, rotation, nSourceKind, fStartTime)) {
    m_pEntries[i].bInUse = 1;
    return i;
  }
  m_pEntries[i].obj.m_current.SetIdentity();
  return -1;
}

// The start time is passed on to the effect.
bool COrv7DemoEffectObjPool::StartKeyedAt(int32_t nIndex, uint32_t uKey, int32_t nHoldKey,
                                          const zylib::Vector4& position, const zylib::Matrix34& rotation,
                                          int32_t nSourceKind, float fStartTime) {
  // Neither tests nor sets bInUse; StartKeyed marks the entry after success, and a direct caller
  // gets no such mark.
  if (!Valid(nIndex)) return false;
  SEntry& e = m_pEntries[nIndex];
  e.nActive = 1;
  Place(e.obj, position, rotation);
  e.nKey = nHoldKey;
  return CEffect::StartCinemaEffect(uKey, static_cast<uint32_t>(nHoldKey), &e.obj, nSourceKind, fStartTime, nIndex) !=
         -1;
}

void COrv7DemoEffectObjPool::Move(int32_t nIndex, const zylib::Vector4& position, const zylib::Matrix34& rotation) {
  if (Valid(nIndex) && m_pEntries[nIndex].bInUse) Place(m_pEntries[nIndex].obj, position, rotation);
}

int32_t COrv7DemoEffectObjPool::FindByKey(int32_t nKey) const {
  // An entry without a key holds 0, so looking for 0 finds the first of those.
  for (int32_t i = 0; i < m_nEntries; ++i)
    if (m_pEntries[i].nKey == nKey) return i;
  return -1;
}

void COrv7DemoEffectObjPool::Deactivate(int32_t nIndex) {
  // Clears the active mark only; the entry stays in use, and so out of reach of FirstFree, until
  // it is released.
  if (Valid(nIndex) && m_pEntries[nIndex].bInUse) m_pEntries[nIndex].nActive = 0;
}

bool COrv7DemoEffectObjPool::IsInUse(int32_t nIndex) const { return Valid(nIndex) && m_pEntries[nIndex].bInUse; }

void COrv7DemoEffectObjPool::Release(int32_t nIndex) {
  if (!Valid(nIndex)) return;
  m_pEntries[nIndex].obj.m_current.SetIdentity();
  m_pEntries[nIndex].bInUse = 0;
}

void COrv7DemoEffectObjPool::ResetAll(bool bKeepKeyed) {
  for (int32_t i = 0; i < m_nEntries; ++i)
    if (!bKeepKeyed || m_pEntries[i].nKey == 0) ResetEntry(m_pEntries[i]);
}
