/*
 * Keeps the list of live menu controllers and carries movie messages to them. A message from the
 * player arrives as listener values, becomes SUIMovieValue records, goes to the controller's own
 * handler and returns through the answer. Controllers are built in UI heap memory when first asked
 * for and counted after that. A release asked for during a broadcast waits for the outermost
 * broadcast to end, so the list does not shrink while it is being walked.
 */
#include "ui/UICtrlLoading.h"
#include "ui/UICtrlACSelect.h"
#include "ui/UICtrl.h"
#include "ui/online/UICtrlOnline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "ui/UICtrlBasis.h"
#include "ui/UICtrlDemo.h"
#include "ui/UICtrlEndCredits.h"
#include "ui/UICtrlGameMenu.h"
#include "ui/UICtrlMenuBG.h"
#include "ui/UICtrlMissionSelect.h"
#include "ui/UICtrlSetting.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

// snprintf returns the length the whole text needs, so 63 characters fit and 64 already set bCut;
// null becomes an empty string.
SUIMovieValue SUIMovieValue::String(const char* psz) {
  SUIMovieValue v;
  v.nKind = kString;
  const int n = std::snprintf(v.szText, sizeof(v.szText), "%s", psz ? psz : "");
  v.bCut = n >= static_cast<int>(sizeof(v.szText)) ? 1 : 0;
  return v;
}

// Numbers outside the 32-bit range and NaN, which fails both comparisons, give 0. Converting them
// directly would be undefined behaviour.
int32_t SUIMovieValue::AsInt() const {
  if (nKind == kNumber) {
    if (!(fValue > -2147483648.0f && fValue < 2147483648.0f)) return 0;
    return static_cast<int32_t>(fValue);
  }
  if (nKind != kString) return nValue;
  char szCopy[kTextBytes];
  std::memcpy(szCopy, szText, sizeof(szCopy));
  szCopy[kTextBytes - 1] = 0;
  // Parsed wider than the result so that overflow can be seen: "12abc" gives 12, while
  // "3000000000" gives 0.
  const long long n = std::strtoll(szCopy, nullptr, 10);
  if (n > INT32_MAX || n < INT32_MIN) return 0;
  return static_cast<int32_t>(n);
}

SUIMovieValue SUIMovieValue::From(const COrv7VexilListenerValue& v) {
  switch (v.GetKind()) {
    case COrv7VexilListenerValue::kFloat: {
      SUIMovieValue r;
      r.nKind = kNumber;
      r.fValue = v.GetFloat();
      r.nValue = v.GetInt();
      return r;
    }
    case COrv7VexilListenerValue::kString:
    case COrv7VexilListenerValue::kBuffer: return String(v.GetString());
    default: return Int(v.GetInt());
  }
}

void COrv7UICtrl::OnMovieMessage(COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                                 int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  if (!pAnswer || !pArgs) return;
  SUIMovieValue answer = SUIMovieValue::Int(pAnswer->GetInt());
  char acText[1024] = {};
  if (pAnswer->GetKind() == COrv7VexilListenerValue::kBuffer) {
    answer.pszAnswer = acText;
    answer.uAnswerSize = sizeof(acText);
  }
  // Ten entries of pArgs are read whatever nGroups says, so the caller's array must hold that
  // many. With nGroups 1 and integers in entries 0 to 2, the loop lifts nCount to 3.
  constexpr int32_t kParameters = 10;
  SUIMovieValue args[kParameters];
  int32_t nCount = nGroups < 0 ? 0 : (nGroups > kParameters ? kParameters : nGroups);
  for (int32_t i = 0; i < kParameters; ++i) {
    args[i] = SUIMovieValue::From(pArgs[i]);
    if (pArgs[i].GetKind() != COrv7VexilListenerValue::kNone && i + 1 > nCount) nCount = i + 1;
  }
  // The handlers read the UI manager's record of the movie, never the player movie itself.
  COrv7UIMovie* pRecord = m_pOwner && pMovie ? m_pOwner->FindMovieRecord(pMovie) : nullptr;
  OnMovieMessage(pRecord, nMessageId, &answer, nCount, args);
  // The answer goes back in the kind the script asked with. A handler that sets just nValue still
  // answers a float request, and an empty text leaves the caller's buffer unwritten.
  switch (pAnswer->GetKind()) {
    case COrv7VexilListenerValue::kInteger: pAnswer->SetInt(answer.AsInt()); break;
    case COrv7VexilListenerValue::kFloat:
      pAnswer->SetFloat(answer.nKind == SUIMovieValue::kNumber ? answer.fValue : static_cast<float>(answer.nValue));
      break;
    case COrv7VexilListenerValue::kBuffer:
      if (acText[0]) pAnswer->WriteString(acText);
      break;
    default: break;
  }
}

void SUIMovieValue::SetText(const char* psz) {
  if (!pszAnswer || uAnswerSize == 0) return;
  std::snprintf(pszAnswer, uAnswerSize, "%s", psz ? psz : "");
}

namespace {
// The object is built by placement new in UI heap memory, so it must end through ReleaseAt's
// destructor call and COrv7UIMemory::Free, not through delete.
template <typename T>
COrv7UICtrl* Make() {
  void* p = COrv7UIMemory::Alloc(sizeof(T));
  return p ? new (p) T() : nullptr;
}

COrv7UICtrl* MakeCtrl(int32_t nId) {
  switch (nId) {
    case 1: return Make<COrv7UICtrlBasis>();
    case 2: return Make<COrv7UICtrlDlg>();
    case 3: return Make<COrv7UICtrlLoading>();
    case 4: return Make<COrv7UICtrlACSelect>();
    case 5: return Make<COrv7UICtrlSetting>();
    case 6: return Make<COrv7UICtrlGameMenu>();
    case 7: return Make<COrv7UICtrlOnline>();
    case 8: return Make<COrv7UICtrlMissionSelect>();
    case 9: return Make<COrv7UICtrlDemo>();
    case 10: return Make<COrv7UICtrlMenuBG>();
    case 11: return Make<COrv7UICtrlEndCredits>();
    default: return nullptr;
  }
}
}  // namespace

int32_t COrv7UICtrlManager::Initialize(COrv7UIManager* pOwner) {
  m_pOwner = pOwner;
  CreateCtrl(1);
  CreateCtrl(2);
  CreateCtrl(5);
  CreateCtrl(6);
  return 0;
}

COrv7UICtrl* COrv7UICtrlManager::FindCtrl(int32_t nId) const {
  for (uint32_t i = 0; i < m_uCount; ++i)
    if (m_apCtrl[i]->m_nId == nId) return m_apCtrl[i];
  return nullptr;
}

COrv7UICtrl* COrv7UICtrlManager::CreateCtrl(int32_t nId) {
  if (COrv7UICtrl* p = FindCtrl(nId)) {
    ++p->m_nRefCount;
    return p;
  }
  if (nId < kFirstId || nId > kLastId || m_uCount >= kCapacity) return nullptr;
  COrv7UICtrl* p = MakeCtrl(nId);
  if (!p) return nullptr;
  // FindCtrl matches on m_nId, so the id is stored before the controller joins the list.
  p->SetCtrlId();
  p->m_pOwner = m_pOwner;
  p->m_nRefCount = 1;
  m_apCtrl[m_uCount++] = p;
  return p;
}

bool COrv7UICtrlManager::AddCtrl(COrv7UICtrl* pCtrl) {
  if (!pCtrl || m_uCount >= kCapacity) return false;
  pCtrl->m_pOwner = m_pOwner;
  ++pCtrl->m_nRefCount;
  m_apCtrl[m_uCount++] = pCtrl;
  return true;
}

void COrv7UICtrlManager::BroadcastMessage(void* pMovie, int32_t nMessageId, SUIMovieValue* pAnswer, int32_t nArgs,
                                          const SUIMovieValue* pArgs) {
  ++m_nBroadcastDepth;
  // m_uCount is read again on each pass, so a controller created by a handler is appended and
  // receives this same message.
  for (uint32_t i = 0; i < m_uCount; ++i) m_apCtrl[i]->OnMovieMessage(pMovie, nMessageId, pAnswer, nArgs, pArgs);
  // A handler may broadcast again; inner calls return here and leave the waiting releases to the
  // outermost one.
  if (--m_nBroadcastDepth > 0) return;
  const uint32_t uDeferred = m_uDeferred;
  m_uDeferred = 0;
  for (uint32_t i = 0; i < uDeferred; ++i) Release(m_anDeferred[i]);
}

void COrv7UICtrlManager::BroadcastMessage(COrv7VexilMovie* pMovie, int32_t nMessageId,
                                          COrv7VexilListenerValue* pAnswer, int32_t nGroups,
                                          COrv7VexilListenerValue* pArgs) {
  ++m_nBroadcastDepth;
  for (uint32_t i = 0; i < m_uCount; ++i) {
    COrv7VexilListener* pListener = m_apCtrl[i];
    pListener->OnMovieMessage(pMovie, nMessageId, pAnswer, nGroups, pArgs);
  }
  if (--m_nBroadcastDepth > 0) return;
  const uint32_t uDeferred = m_uDeferred;
  m_uDeferred = 0;
  for (uint32_t i = 0; i < uDeferred; ++i) Release(m_anDeferred[i]);
}

void COrv7UICtrlManager::Update() {
  for (uint32_t i = 0; i < m_uCount; ++i) m_apCtrl[i]->Update();
  ReleaseUnused();
}

// The controller leaves the list before Close runs, so lookups made from Close no longer find it.
// The later entries move down one, which is why the callers' loops stay at the same index after a
// removal.
void COrv7UICtrlManager::ReleaseAt(uint32_t uIndex) {
  COrv7UICtrl* p = m_apCtrl[uIndex];
  for (uint32_t i = uIndex + 1; i < m_uCount; ++i) m_apCtrl[i - 1] = m_apCtrl[i];
  m_apCtrl[--m_uCount] = nullptr;
  p->Close();
  // Controllers given to AddCtrl may live outside the UI heap; those are destroyed but not freed.
  const bool bHeap = COrv7UIMemory::Owns(p);
  p->~COrv7UICtrl();
  if (bHeap) COrv7UIMemory::Free(p);
}

void COrv7UICtrlManager::ReleaseUnused() {
  for (uint32_t i = 0; i < m_uCount;) {
    if (m_apCtrl[i]->IsReleasable(0)) ReleaseAt(i);
    else ++i;
  }
}

int32_t COrv7UICtrlManager::Release(int32_t nId) {
  if (m_nBroadcastDepth > 0) {
    if (m_uDeferred < kMaxDeferred) m_anDeferred[m_uDeferred++] = nId;
    return 1;
  }
  int32_t nResult = 1;
  for (uint32_t i = 0; i < m_uCount;) {
    COrv7UICtrl* p = m_apCtrl[i];
    if (p->m_nId != nId) {
      ++i;
      continue;
    }
    // The count is drained even when the controller refuses. It then stays listed until a later
    // Update, where ReleaseUnused takes it once IsReleasable(0) agrees.
    p->m_nRefCount = 0;
    if (p->IsReleasable(1)) {
      ReleaseAt(i);
    } else {
      nResult = 0;
      ++i;
    }
  }
  return nResult;
}

int32_t COrv7UICtrlManager::ReleaseAll(int32_t nForce) {
  for (uint32_t i = 0; i < m_uCount;) {
    // A forced release does not ask IsReleasable, but ReleaseAt still calls Close.
    if (nForce || m_apCtrl[i]->IsReleasable(1)) ReleaseAt(i);
    else ++i;
  }
  return m_uCount == 0 ? 1 : 0;
}

void COrv7UICtrlManager::Finalize() {
  ReleaseAll(1);
  m_pOwner = nullptr;
}
