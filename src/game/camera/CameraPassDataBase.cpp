/*
 * Turns package items into arrays of camera pass records, finds a record by number, index or key,
 * and samples it at a time. Tables are relocated in place and the records are bound to the item's
 * own memory, so a package has to outlive the passes taken from it. Loading fills four groups:
 * common, aircraft, cockpit and special. Lookups go through the global assign table to an index
 * and give null for a missing or refused record. Sample accepts that null, so a failed lookup can
 * be passed straight on.
 */
#include "game/camera/CameraPassDataBase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/RelOffset.h"
#include "core/math/Locator.h"
#include "file/dpl/AssignTable.h"
#include "file/dpl/DplPackage.h"
#include "game/camera/CameraLookSampling.h"
#include "game/camera/CameraGameResource.h"
#include "game/camera/CameraParameter.h"
#include "game/camera/CameraPassRecord.h"
#include "save/Property.h"
#include "win32/misc.h"

namespace ORV {

namespace {

COrv7CameraPassDataBase* s_pDataBase = nullptr;

// Assign files 1 and 2 resolve their names in the two pass tables.
int32_t FindAssignPassFirst(uint32_t uHash) { return s_pDataBase ? s_pDataBase->FindInFirstTable(uHash) : -1; }
int32_t FindAssignPassSecond(uint32_t uHash) { return s_pDataBase ? s_pDataBase->FindInSecondTable(uHash) : -1; }

// Tag at 0, version text at 4, record count at 8 and two offset slots at 12 and 16; the list of
// record offsets follows at 20.
constexpr size_t kTableHeader = 20;
constexpr uint32_t kAircraftAssignKind = 2;

void Report(const char* pszWhat) {
  char szLine[160];
  std::snprintf(szLine, sizeof(szLine), "COrv7CameraPassDataBase: %s\n", pszWhat);
  OutputDebugStringA(szLine);
}

// The outputs are cleared first, so a null package, an index past the end or an item without data
// leaves null and 0 for callers that ignore the result.
bool ItemOf(CDplPackage* p, uint32_t n, void** ppData, size_t* pSize) {
  *ppData = nullptr;
  *pSize = 0;
  if (!p || n >= p->GetItemCount()) return false;
  *ppData = p->GetItemData(n);
  *pSize = *ppData ? p->GetItemSize(n) : 0;
  return *ppData != nullptr;
}

// The assign table's camera-pass list: pass number to common-table index.
int32_t FindCameraPass(int32_t nPass) {
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  return pAssign ? pAssign->FindCameraPass(nPass) : -1;
}

float Lerp(float a, float b, float u) { return a + (b - a) * u; }
float Clamp01(float t) { return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t); }

// 1-based frame at 30 a second of a key time, held to the int range.
int32_t FrameOf(float fKeyTime) {
  const float f = fKeyTime * 30.0f + 1.0f;
  // The negated test also catches NaN, which gives frame 1. The limit is the largest float below
  // 2^31, since casting anything larger to int32_t is undefined. In range, a key time of 0.5 gives
  // 16.
  if (!(f < 2147483520.0f)) return f != f ? 1 : 2147483520;
  return f < -2147483520.0f ? -2147483520 : static_cast<int32_t>(f);
}

float ReadFloat(const uint8_t* p) {
  float f;
  std::memcpy(&f, p, sizeof(f));
  return f;
}

// Resets each optional part before reading it, so a null array means its default. Sample relies on
// this to read the targets alone or to leave them out.
void ReadEntry(const CameraPassRecord& r, size_t i, const uint8_t* pLens, const uint8_t* pScales,
               const uint8_t* pTargets, CameraPassSample* pOut) {
  pOut->lens = LensBlock{};
  // Entries are kLensSize apart but sizeof(LensBlock) bytes are copied, so the struct must not
  // grow beyond that stride.
  if (pLens) std::memcpy(static_cast<void*>(&pOut->lens), pLens + i * CameraPassRecord::kLensSize, sizeof(LensBlock));
  pOut->timeScale = TimeScaleRequest{};
  if (pScales) {
    pOut->timeScale.fTimeScale = ReadFloat(pScales + i * CameraPassRecord::kTimeScaleSize);
    pOut->timeScale.bTimeScale = 1;
  }
  pOut->vTarget = {0.0f, 0.0f, 0.0f, 0.0f};
  if (pTargets) {
    const uint8_t* t = pTargets + i * CameraPassRecord::kTargetSize;
    pOut->vTarget = {ReadFloat(t), ReadFloat(t + 4), ReadFloat(t + 8), 0.0f};
  }
  (void)r;
}

void TakeKey(const uint8_t* pKeys, size_t i, CameraPassSample* pOut) {
  DecodeCameraPassKey(pKeys + i * CameraPassRecord::kKeySize, &pOut->vPosition, &pOut->qRotation,
                      &pOut->fFieldOfView);
}

}  // namespace

// The cockpit and special arrays exist for the whole life of the object, which is why their
// setters and getters index them without a null test.
COrv7CameraPassDataBase::COrv7CameraPassDataBase()
    : m_pCockpit(new CameraPassRecord[3]), m_pSpecial(new CameraPassRecord[kSpecialPassCount]) {}

COrv7CameraPassDataBase::~COrv7CameraPassDataBase() {
  delete[] m_pCommon;
  delete[] m_pAircraft;
  delete[] m_pCockpit;
  delete[] m_pSpecial;
}

COrv7CameraPassDataBase* COrv7CameraPassDataBase::Create() {
  if (!s_pDataBase) s_pDataBase = new COrv7CameraPassDataBase();
  // Destroy does not take these lookups back; the null test inside them makes a later call answer
  // -1.
  RegisterAssignLookup(AssignTarget::kCameraPassFirst, FindAssignPassFirst);
  RegisterAssignLookup(AssignTarget::kCameraPassSecond, FindAssignPassSecond);
  return s_pDataBase;
}
COrv7CameraPassDataBase* COrv7CameraPassDataBase::GetInstance() { return s_pDataBase; }
void COrv7CameraPassDataBase::Destroy() {
  delete s_pDataBase;
  s_pDataBase = nullptr;
}

// Returns a new array that the caller owns, or null when the header or the count is refused. A bad
// record keeps its empty slot, so indexes still match the file's order.
CameraPassRecord* COrv7CameraPassDataBase::LoadTable(void* pItem, size_t uSize, int32_t* pCount) {
  *pCount = 0;
  auto* p = static_cast<uint8_t*>(pItem);
  if (!p || uSize < kTableHeader) {
    Report("pass table missing or shorter than its header");
    return nullptr;
  }
  if (std::memcmp(p, "PCP ", 4) != 0 || std::memcmp(p + 4, "1000", 4) != 0) Report("pass table tags differ");
  const int32_t nCount = RelReadS32(p + 8);
  // Dividing the remaining size avoids an overflow in the product. An item of 100 bytes can list
  // at most (100 - 20) / 4 = 20 records.
  if (nCount < 0 || static_cast<uint64_t>(nCount) > (uSize - kTableHeader) / 4) {
    Report("pass table record count does not fit the item");
    return nullptr;
  }
  const RelBlock block = {p, uSize};
  const size_t uArea = kTableHeader + 4 * static_cast<size_t>(nCount);
  // Both slots get computed offsets before they are relocated, so what the item held there is not
  // used, and loading the same item again starts from the same values. With 3 records they are 20
  // and 32.
  RelWriteU32(p + 12, static_cast<uint32_t>(kTableHeader));
  RelRelocate(block, p + 12);
  RelWriteU32(p + 16, static_cast<uint32_t>(uArea));
  RelRelocate(block, p + 16);

  // A record may use the bytes up to the next record start above its own, or the item's end.
  std::vector<size_t> starts(static_cast<size_t>(nCount));
  for (int32_t i = 0; i < nCount; ++i) {
    starts[i] = uArea + (RelReadU32(p + kTableHeader + 4 * static_cast<size_t>(i)) & ~3u);
  }
  // Records need not be stored in index order, so the ends are searched in a sorted copy while
  // starts keeps the index order.
  std::vector<size_t> sorted(starts);
  std::sort(sorted.begin(), sorted.end());
  auto* pRecords = new CameraPassRecord[nCount > 0 ? nCount : 1];
  int32_t nBad = 0;
  for (int32_t i = 0; i < nCount; ++i) {
    const size_t uStart = starts[i];
    if (uStart >= uSize) {
      ++nBad;
      continue;
    }
    // Looks for a strictly greater start, so records that share one get the same extent and not an
    // empty one. With starts 100, 300, 100 and size 500, records 0 and 2 get 200 bytes each and
    // record 1 gets the 200 up to the end.
    const auto next = std::upper_bound(sorted.begin(), sorted.end(), uStart);
    const size_t uEnd = next == sorted.end() ? uSize : std::min(*next, uSize);
    if (!pRecords[i].Bind(p + uStart, uEnd - uStart) || !pRecords[i].Fixup()) ++nBad;
  }
  if (nBad > 0) Report("pass records refused (bad version, key count or arrays)");
  *pCount = nCount;
  return pRecords;
}

bool COrv7CameraPassDataBase::LoadCommonTable(void* pItem, size_t uSize) {
  // The old table goes before the new one is checked. A failed load therefore leaves null and a
  // count of 0, and record pointers handed out earlier are dead either way.
  delete[] m_pCommon;
  m_pCommon = LoadTable(pItem, uSize, &m_nCommon);
  return m_pCommon != nullptr;
}

bool COrv7CameraPassDataBase::LoadAircraftTable(void* pItem, size_t uSize) {
  delete[] m_pAircraft;
  m_pAircraft = LoadTable(pItem, uSize, &m_nAircraft);
  return m_pAircraft != nullptr;
}

void COrv7CameraPassDataBase::SetSpecialPass(int32_t nSlot, void* pItem, size_t uSize) {
  if (nSlot < 0 || nSlot >= kSpecialPassCount) return;
  CameraPassRecord& r = m_pSpecial[nSlot];
  if (r.Bind(static_cast<uint8_t*>(pItem), uSize)) r.Fixup();
}

void COrv7CameraPassDataBase::SetCockpitPass(int32_t nWhich, void* pItem, size_t uSize) {
  if (nWhich < 0 || nWhich > 2) return;
  CameraPassRecord& r = m_pCockpit[nWhich];
  if (r.Bind(static_cast<uint8_t*>(pItem), uSize)) r.Fixup();
}

void COrv7CameraPassDataBase::LoadCommonPasses(CDplPackage* pPackage) {
  void* p = nullptr;
  size_t uSize = 0;
  if (ItemOf(pPackage, 0, &p, &uSize)) {
    LoadCommonTable(p, uSize);
    return;
  }
  // No table rather than one left pointing into a package that may be gone.
  delete[] m_pCommon;
  m_pCommon = nullptr;
  m_nCommon = 0;
}

void COrv7CameraPassDataBase::LoadGameResourcePasses() {
  if (!HasCameraGameResource()) return;
  void* p = nullptr;
  size_t uSize = 0;
  for (int32_t n = 0; n < 3; ++n) {
    GetCameraGameResourceItem(10 + static_cast<uint32_t>(n), &p, &uSize);
    SetCockpitPass(n, p, uSize);
  }
  if (GetCameraGameResourceItem(13, &p, &uSize)) {
    LoadAircraftTable(p, uSize);
    // GetAircraftPass uses indexes from the assign table, so its names are resolved again once the
    // new table that they index is in place.
    if (COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance()) {
      pAssign->Resolve(kAircraftAssignKind, 0, 0);
    }
  } else {
    delete[] m_pAircraft;
    m_pAircraft = nullptr;
    m_nAircraft = 0;
  }
  if (GetCameraGameResourceItem(14, &p, &uSize)) {
    // The parameter singleton must exist by now or the block is skipped. Without item 14 the look
    // values already held stay.
    if (COrv7CameraParameter* pParameter = COrv7CameraParameter::GetInstance()) pParameter->LoadLookBlock(p, uSize);
  }
}

void COrv7CameraPassDataBase::LoadSpecialPasses(CDplPackage* pPackage) {
  for (int32_t n = 0; n < kSpecialPassCount; ++n) {
    void* p = nullptr;
    size_t uSize = 0;
    // A missing item still reaches SetSpecialPass as null and 0, the same binding
    // ClearSpecialPasses uses, so a slot does not keep a pass from an earlier package.
    ItemOf(pPackage, static_cast<uint32_t>(n), &p, &uSize);
    SetSpecialPass(n, p, uSize);
  }
}

void COrv7CameraPassDataBase::ClearSpecialPasses() {
  for (int32_t n = 0; n < kSpecialPassCount; ++n) m_pSpecial[n].Bind(nullptr, 0);
}

const CameraPassRecord* COrv7CameraPassDataBase::GetCommonPass(int32_t nIndex) const {
  if (!m_pCommon || nIndex < 0 || nIndex >= m_nCommon) return nullptr;
  return m_pCommon[nIndex].IsValid() ? &m_pCommon[nIndex] : nullptr;
}

const CameraPassRecord* COrv7CameraPassDataBase::GetAircraftPassByIndex(int32_t nIndex) const {
  if (!m_pAircraft || nIndex < 0 || nIndex >= m_nAircraft) return nullptr;
  return m_pAircraft[nIndex].IsValid() ? &m_pAircraft[nIndex] : nullptr;
}

const CameraPassRecord* COrv7CameraPassDataBase::GetCockpitPass(int32_t nWhich) const {
  if (nWhich < 0 || nWhich > 2) return nullptr;
  return m_pCockpit[nWhich].IsValid() ? &m_pCockpit[nWhich] : nullptr;
}

const CameraPassRecord* COrv7CameraPassDataBase::GetPass(int32_t nPass) const {
  for (int32_t n = 0; n < kSpecialPassCount; ++n) {
    // Special numbers are tested first, and an empty special slot gives null without falling back
    // to the common table.
    if (nPass == kSpecialPassNumbers[n]) return m_pSpecial[n].IsValid() ? &m_pSpecial[n] : nullptr;
  }
  return GetCommonPass(FindCameraPass(nPass));
}

const CameraPassRecord* COrv7CameraPassDataBase::GetAircraftPass(int32_t nSlot) const {
  if (!m_pAircraft) return nullptr;
  const COrv7GlobalAssignTable* pAssign = COrv7GlobalAssignTable::GetInstance();
  if (!pAssign) return nullptr;
  // The aircraft number is bits 16 to 23 of the id: 0x00120034 gives 0x12, which is 18.
  const int32_t nAircraft = (static_cast<uint32_t>(COrv7Property::GetPlayerAircraftId()) >> 16) & 0xFF;
  return GetAircraftPassByIndex(pAssign->FindAircraftCameraPass(nAircraft, nSlot));
}

int32_t COrv7CameraPassDataBase::FindPassIndex(uint32_t uKey) const {
  // With no table the count is 0, so the null array is not touched. The first of several equal
  // keys wins.
  for (int32_t i = 0; i < m_nCommon; ++i) {
    if (m_pCommon[i].IsValid() && m_pCommon[i].GetKey() == uKey) return i;
  }
  return -1;
}

int32_t COrv7CameraPassDataBase::FindAircraftPassIndex(uint32_t uKey) const {
  for (int32_t i = 0; i < m_nAircraft; ++i) {
    if (m_pAircraft[i].IsValid() && m_pAircraft[i].GetKey() == uKey) return i;
  }
  return -1;
}

// True means there is still something to play in the given direction: at key 0 only forward play
// goes on, at the last key only reverse. Refused input also gives false and leaves pOut unwritten.
// With 4 keys 0.5 apart, t = 0.75 gives q = 1.5, halfway between keys 1 and 2, with frame 16.
bool COrv7CameraPassDataBase::Sample(const CameraPassRecord* pPass, float t, bool bReverse, CameraPassSample* pOut) {
  if (!pOut || !pPass || !pPass->IsValid() || !pPass->IsFixedUp()) return false;
  const uint8_t* pKeys = pPass->GetKeys();
  const uint8_t* pLens = pPass->GetLensBlocks();
  const uint8_t* pScales = pPass->GetTimeScales();
  const uint8_t* pTargets = pPass->GetTargets();
  if (!pKeys || (pPass->HasLens() && !pLens) || (pPass->HasTimeScale() && !pScales) ||
      (pPass->GetTargetMode() > 0 && !pTargets)) {
    return false;
  }
  const int64_t nKeys = pPass->GetKeyCount();
  const float d = pPass->GetKeyInterval();
  const float q = t / d;
  // A zero or NaN interval, or a NaN time, stays on key 0.
  if (!(q >= 1.0f) || d == 0.0f) {
    TakeKey(pKeys, 0, pOut);
    pOut->nFrame = 1;
    ReadEntry(*pPass, 0, pLens, pScales, pTargets, pOut);
    return !bReverse;
  }
  // Casting a huge or infinite q to int64_t is undefined; nKeys stands in for it and leads to the
  // last-key branch.
  const int64_t h = q < 4.0e18f ? static_cast<int64_t>(q) : nKeys;
  if (h < nKeys - 1) {
    const size_t i = static_cast<size_t>(h);
    const float u = Clamp01(q - static_cast<float>(h));
    CameraPassSample a, b;
    TakeKey(pKeys, i, &a);
    TakeKey(pKeys, i + 1, &b);
    pOut->vPosition = {Lerp(a.vPosition.x, b.vPosition.x, u), Lerp(a.vPosition.y, b.vPosition.y, u),
                       Lerp(a.vPosition.z, b.vPosition.z, u), 0.0f};
    pOut->fFieldOfView = Lerp(a.fFieldOfView, b.fFieldOfView, u);
    pOut->qRotation = zylib::QuaternionSlerpNormalized(a.qRotation, b.qRotation, u);
    pOut->nFrame = FrameOf(static_cast<float>(h) * d);
    // Lens and time scale are taken from the earlier key and not blended, and nFrame is that key's
    // frame as well. Targets are left out here because they are blended below.
    ReadEntry(*pPass, i, pLens, pScales, nullptr, pOut);
    if (pTargets) {
      // The samples a and b serve again as scratch space; their positions and rotations have
      // already been used.
      ReadEntry(*pPass, i, nullptr, nullptr, pTargets, &a);
      ReadEntry(*pPass, i + 1, nullptr, nullptr, pTargets, &b);
      pOut->vTarget = {Lerp(a.vTarget.x, b.vTarget.x, u), Lerp(a.vTarget.y, b.vTarget.y, u),
                       Lerp(a.vTarget.z, b.vTarget.z, u), 0.0f};
    } else {
      pOut->vTarget = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return true;
  }
  const size_t uLast = static_cast<size_t>(nKeys - 1);
  TakeKey(pKeys, uLast, pOut);
  pOut->nFrame = FrameOf(static_cast<float>(nKeys - 1) * d);
  ReadEntry(*pPass, uLast, pLens, pScales, pTargets, pOut);
  return bReverse;
}

bool SampleTimedAxisPass(const CameraPassRecord* pPass, float t, float fAxis, float fA, float fB,
                         CameraPassSample* pOut) {
  if (!pPass || !pPass->IsValid() || !pOut) return false;
  // The true that follows says only that the pass was handed on; it does not signal the end of
  // play as Sample's result does.
  LookComposeModifier(pPass, t, fAxis, fA, fB, pOut);
  return true;
}

}  // namespace ORV
