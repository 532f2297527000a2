/*
 * Runs UI movies: a movie owns its player system, key input and pending variable strings, and a
 * list owns the movies and decides their order. A list keeps two arrays, one sorted for stepping
 * and one for drawing. Closing takes a movie off the draw array at once, but it is freed only from
 * the update array after a step, because its script may be running when the request comes. Script
 * messages go through the chain of live lists to the one that holds the player, and from there to
 * its handler.
 */
#include "ui/VexilMovie.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "ui/UIMemory.h"
#include "ui/UIStatisticsGraph.h"
#include "ui/UiInputLevel.h"
#include "ui/VexilData.h"
#include "ui/VexilListener.h"
#include "ui/VexilMessage.h"
#include "vexil/HostAccess.h"
#include "vexil/System.h"

// Shared by the movies of all lists. Ids start at 1, which leaves 0 for a movie that is not loaded
// and -1 for a failed load.
int32_t COrv7VexilMovie::s_nNextId = 1;
COrv7VexilMovie::EndCreditsDraw COrv7VexilMovie::s_pfnEndCredits = nullptr;
COrv7VexilMovie::TraceSink COrv7VexilMovie::s_pfnTrace = nullptr;

void COrv7VexilMovie::TraceLines::Trace(const char* pText) {
  const TraceSink pfn = s_pfnTrace;
  if (!pfn || !pText) return;
  // Long texts are cut: a line is for reading.
  char sz[1024];
  // The cut at 960 leaves room in the 1024 bytes for the prefix, the longest number and the line
  // break, so even a cut line ends properly.
  std::snprintf(sz, sizeof(sz), "[ui] movie %d: %.960s\n", int(m_pOwner->m_nNumber), pText);
  pfn(sz);
}

// Answers the new id, or -1 after undoing what it had built. Null arguments are refused before
// Unload, so they leave a loaded movie running; any later failure has already cost the old one.
int32_t COrv7VexilMovie::Load(COrv7VexilData* pData, int32_t nNumber, int32_t nRenderTarget, COrv7UIMemory* pMemory,
                              COrv7VexilMovie* pParent) {
  if (!pData || !pMemory || !pData->GetMovieBytes()) return -1;
  Unload();
  m_pData = pData;
  // The allocator needs its memory before the system is created, since the system is handed this
  // allocator.
  m_alloc.Bind(pMemory);
  m_pSystem = vexil::CreateSystem(&m_alloc);
  if (!m_pSystem) {
    m_alloc.Bind(nullptr);
    m_pData = nullptr;
    return -1;
  }
  m_renderer.SetOwner(this);
  m_pSystem->m_pRenderer = &m_renderer;
  m_pSystem->m_pKeyInput = &m_keyInput;
  m_pSystem->m_pTrace = &m_trace;
  m_nNumber = nNumber;
  // The number as text is the name the system knows the movie by, and Unload passes the same text
  // to remove it.
  std::snprintf(m_szName, sizeof(m_szName), "%d", nNumber);
  vexil::Movie* pMovie = m_pSystem->LoadMovie(m_szName, pData->GetMovieBytes(), pData->GetMovieSize(), 0);
  m_pPlayer = pMovie ? m_pSystem->CreatePlayer(pMovie, 0) : nullptr;
  if (!m_pPlayer) {
    // A movie can load and still get no player, so it is unloaded here before the system goes.
    if (pMovie) m_pSystem->UnloadMovie(m_szName);
    vexil::DestroySystem(m_pSystem);
    m_pSystem = nullptr;
    m_alloc.Bind(nullptr);
    m_pData = nullptr;
    return -1;
  }
  // One movie frame a step: the frame base is the movie's own rate.
  if (pMovie->GetFrameRate() > 0.0f) m_pPlayer->SetFrameBase(pMovie->GetFrameRate());
  size_t nFunctions = 0;
  const VexilMessage::SFunction* pFunctions = VexilMessage::GetFunctions(&nFunctions);
  vexil::NativeEntry aEntries[40];
  for (size_t i = 0; i < nFunctions && i < 40; ++i) aEntries[i] = {pFunctions[i].pszName, pFunctions[i].pfn};
  vexil::RegisterNativeObject(m_pPlayer, "Vexil", aEntries, nFunctions);
  m_pMemory = pMemory;
  m_pParent = pParent;
  m_nId = s_nNextId;
  // After kLastId the count starts again at 1, so ids stay positive.
  s_nNextId = s_nNextId >= kLastId ? 1 : s_nNextId + 1;
  m_nNumber = nNumber;
  m_nRenderTarget = nRenderTarget;
  m_nUpdatePriority = pData->GetUpdatePriority();
  m_nDrawPriority = pData->GetDrawPriority();
  return m_nId;
}

// Tears down in the reverse order of Load: player, movie, system, and only then the allocator's
// memory. The pending variables and start parameters are freed too, and because Load calls this
// first, both have to be set after loading.
void COrv7VexilMovie::Unload() {
  if (m_pSystem) {
    if (m_pPlayer) m_pSystem->DestroyPlayer(m_pPlayer);
    m_pSystem->UnloadMovie(m_szName);
    vexil::DestroySystem(m_pSystem);
  }
  m_pPlayer = nullptr;
  m_pSystem = nullptr;
  COrv7UIMemory::Free(m_pszVariables);
  COrv7UIMemory::Free(m_pszStart);
  m_pszVariables = m_pszStart = nullptr;
  m_alloc.Bind(nullptr);
  m_nId = 0;
}

void COrv7VexilMovie::Step() {
  if (m_pPlayer && m_bActive) {
    if (m_bDeferInput) {
      // Nothing held, pressed or released this step: the press that made the movie is not its own.
      static const MenuInputState kNone{};
      const MenuInputState* pOwn = m_keyInput.GetInputState();
      // The key input still polls, so prompts are registered and the old key flags cleared, but
      // nothing can fire. The own pointer is put back as it was, including null, which stands for
      // the game's menu map.
      m_keyInput.SetInputState(&kNone);
      m_keyInput.Poll();
      m_keyInput.SetInputState(pOwn);
    } else {
      m_keyInput.Poll();
    }
    // Follows the poll so that the script sees this step's keys and not those of the step before.
    m_pPlayer->Advance();
  }
  // Outside the check above, so the graph goes on stepping while the movie is hidden.
  if (m_pGraph) m_pGraph->Step();
}

// The graph and the end credits are drawn before the movie, and the context has to be set before
// Render, which draws through m_renderer.
void COrv7VexilMovie::Draw(COrv7UIDrawContext* pContext) {
  if (!pContext || !m_pPlayer || !m_bVisible) return;
  if (m_pGraph) m_pGraph->Draw(pContext);
  if (m_bEndCredits == 1 && s_pfnEndCredits) s_pfnEndCredits(pContext);
  m_renderer.SetContext(pContext);
  m_pPlayer->Render();
}

void COrv7VexilMovie::Show() {
  m_bActive = m_bVisible = 1;
  if (m_pGraph) m_pGraph->m_nVisible = 1;
}

// Clearing m_bActive as well stops Step from advancing the player, so a hidden movie is paused and
// not just invisible.
void COrv7VexilMovie::Hide() {
  m_bActive = m_bVisible = 0;
  if (m_pGraph) m_pGraph->m_nVisible = 0;
}

// Copies exactly nLength characters and adds the terminator, so the source needs none. Null means
// the allocation failed.
char* COrv7VexilMovie::CopyString(const char* psz, size_t nLength) {
  auto* p = static_cast<char*>(COrv7UIMemory::Alloc(nLength + 1));
  if (!p) return nullptr;
  if (nLength) std::memcpy(p, psz, nLength);
  p[nLength] = 0;
  return p;
}

// Replaces the pending string as a whole; the setters below do not add to each other, so a string
// must be applied before the next one is stored. The copy is made before the old string is freed,
// which keeps the old one when memory runs out and lets psz point into it.
void COrv7VexilMovie::StoreVariables(const char* psz, size_t nLength) {
  char* p = CopyString(psz, nLength);
  if (!p) return;
  COrv7UIMemory::Free(m_pszVariables);
  m_pszVariables = p;
}

void COrv7VexilMovie::SetVariables(const char* psz, int32_t nLength) {
  if (!psz || nLength <= 0) return;
  // Ends at a terminator or at nLength, whichever comes first.
  StoreVariables(psz, strnlen(psz, static_cast<size_t>(nLength)));
}

namespace {
// snprintf into a buffer of the variable-string limit; the length written.
template <typename... A>
size_t Format(char (&buffer)[COrv7VexilMovie::kMaxVariables + 1], const char* pszFormat, A... a) {
  const int n = std::snprintf(buffer, sizeof(buffer), pszFormat, a...);
  if (n < 0) {
    buffer[0] = 0;
    return 0;
  }
  // snprintf answers the length the full text would have had, so a cut text is reported as
  // kMaxVariables, the length really in the buffer.
  return static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1;
}
}  // namespace

void COrv7VexilMovie::SetCommonVariables() {
  char buffer[kMaxVariables + 1];
  // Needs a loaded movie, because the id is assigned by Load. Movie 3 on target 0 gives
  // "g_cmnMovieId=3&g_cmnRenderTgtId=0".
  StoreVariables(buffer, Format(buffer, "g_cmnMovieId=%d&g_cmnRenderTgtId=%d", m_nId, m_nRenderTarget));
}

void COrv7VexilMovie::SetParentVariables() {
  char buffer[kMaxVariables + 1];
  if (m_pParent) StoreVariables(buffer, Format(buffer, "g_ParentMovieId=%d&g_AnimEnd=false", m_pParent->GetId()));
  else StoreVariables("", 0);
}

// Copies the start string and keeps the original, so it can be used again.
void COrv7VexilMovie::UseStartParameters() {
  if (m_pszStart) StoreVariables(m_pszStart, std::strlen(m_pszStart));
  else StoreVariables("", 0);
}

// With both arguments null an earlier start string stays; with one null, that variable is written
// with an empty value.
void COrv7VexilMovie::SetStartParameters(const char* pszLabel, const char* pszParameter) {
  if (!pszLabel && !pszParameter) return;
  char buffer[kMaxVariables + 1];
  const size_t n = Format(buffer, "g_cmnCtrlStartLabel=%s&g_cmnCtrlStartParam=%s", pszLabel ? pszLabel : "",
                          pszParameter ? pszParameter : "");
  char* p = CopyString(buffer, n);
  if (!p) return;
  COrv7UIMemory::Free(m_pszStart);
  m_pszStart = p;
}

// Splits at '&' and then at the first '='. Further '=' characters are dropped, so "x=a=b" gives x
// with "ab"; a piece without '=' has an empty value, and one without a name is skipped. Both
// buffers are reused for the next piece, so the callback must be done with them when it returns.
void ForEachMovieVariable(const char* psz, void (*pfn)(void*, const char*, const char*), void* pUser) {
  if (!psz || !pfn) return;
  constexpr size_t kMax = COrv7VexilMovie::kMaxReadVariables;
  // Capping the length at kMax bounds every name and value, so the two buffers cannot overflow.
  const size_t nLength = strnlen(psz, kMax);
  char szName[kMax + 1], szValue[kMax + 1];
  size_t at = 0;
  while (at <= nLength) {
    size_t end = at;
    while (end < nLength && psz[end] != '&') ++end;
    size_t nName = 0, nValue = 0;
    bool bValue = false;
    for (size_t i = at; i < end; ++i) {
      if (!bValue && psz[i] == '=') bValue = true;
      else if (!bValue) szName[nName++] = psz[i];
      else if (psz[i] != '=') szValue[nValue++] = psz[i];
    }
    szName[nName] = szValue[nValue] = 0;
    if (nName) pfn(pUser, szName, szValue);
    at = end + 1;
  }
}

// Each value is set as a string, even when it looks like a number. The pending string is kept, so
// a second call sets the same variables again.
void COrv7VexilMovie::ApplyVariables() {
  if (!m_pszVariables || !m_pPlayer) return;
  ForEachMovieVariable(
      m_pszVariables,
      [](void* pUser, const char* pszName, const char* pszValue) {
        vexil::ExternalValue v;
        v.nType = vexil::ExternalValue::kString;
        v.pString = pszValue;
        vexil::SetVariable(static_cast<vexil::Player*>(pUser), pszName, v);
      },
      m_pPlayer);
}

// The result is cut to nSize. Without a player, or with a result type not listed here, pResult is
// left untouched, so a caller should fill it beforehand as ForceCloseAll does.
void COrv7VexilMovie::CallFunction(const char* pszName, const char* pszArgument, char* pResult, int32_t nSize) {
  if (!m_pPlayer) return;
  vexil::ExternalValue arg;
  arg.nType = vexil::ExternalValue::kString;
  arg.pString = pszArgument ? pszArgument : "";
  char text[kMaxVariables + 1];
  const vexil::ExternalValue r = vexil::CallFunction(m_pPlayer, pszName, arg, text, sizeof(text));
  if (!pResult || nSize <= 0) return;
  const size_t n = static_cast<size_t>(nSize);
  switch (r.nType) {
    case vexil::ExternalValue::kBoolean: std::snprintf(pResult, n, "%d", r.b ? 1 : 0); break;
    case vexil::ExternalValue::kInteger: std::snprintf(pResult, n, "%d", r.i); break;
    case vexil::ExternalValue::kNumber: std::snprintf(pResult, n, "%f", static_cast<double>(r.f)); break;
    case vexil::ExternalValue::kString: std::snprintf(pResult, n, "%s", r.pString); break;
    default: break;
  }
}

// Directions go into the list first and so win over the keys when both fire in one poll. A -1 does
// not take back bindings that were already added.
int32_t COrv7VexilMovie::AddDirectionsAndKeys(uint32_t uSources, uint32_t uAxes, const int32_t* pPacked,
                                              int32_t nPacked, uint32_t uTrigger, uint32_t uLevel) {
  const int32_t a = m_keyInput.AddDirections(uSources, uAxes, nullptr, uTrigger, uLevel);
  if (a < 0) return -1;
  const int32_t b = m_keyInput.AddKeys(pPacked, nPacked, uTrigger, uLevel);
  return b < 0 ? -1 : a + b;
}

// --- the movie list ---------------------------------------------------------------------------

namespace {
COrv7VexilMovieList* g_pLiveLists = nullptr;
}

COrv7VexilMovieList::COrv7VexilMovieList(COrv7UIMemory* pMemory, void* pOwner) : m_pMemory(pMemory), m_pOwner(pOwner) {
  m_pNextLive = g_pLiveLists;
  g_pLiveLists = this;
}

COrv7VexilMovieList::~COrv7VexilMovieList() {
  DestroyAll();
  // Walks the links themselves and not the lists, so removing the first list needs no special
  // case.
  for (COrv7VexilMovieList** pp = &g_pLiveLists; *pp; pp = &(*pp)->m_pNextLive) {
    if (*pp != this) continue;
    *pp = m_pNextLive;
    break;
  }
}

// Shifts the later entries down to keep the sorted order. The index must be within the count.
void COrv7VexilMovieList::RemoveAt(COrv7VexilMovie** ap, int32_t& n, int32_t i) {
  for (int32_t k = i + 1; k < n; ++k) ap[k - 1] = ap[k];
  ap[--n] = nullptr;
}

int32_t COrv7VexilMovieList::Create(COrv7VexilData* pData, int32_t nNumber, int32_t nRenderTarget,
                                    COrv7VexilMovie* pParent) {
  // Both counts are checked because they can differ: a closed movie has left the draw array but
  // holds its update slot until StepAll destroys it.
  if (!pData || !m_pMemory || m_nUpdate >= kPoolSize || m_nDraw >= kPoolSize) return -1;
  void* pBlock = COrv7UIMemory::Alloc(sizeof(COrv7VexilMovie));
  if (!pBlock) return -1;
  // Built in place inside a UI memory block, so each way out needs the explicit destructor call
  // followed by Free.
  auto* pMovie = new (pBlock) COrv7VexilMovie();
  const int32_t nId = pMovie->Load(pData, nNumber, nRenderTarget, m_pMemory, pParent);
  if (nId < 0) {
    pMovie->~COrv7VexilMovie();
    COrv7UIMemory::Free(pBlock);
    return -1;
  }
  int32_t u = m_nUpdate;
  // Inserts in ascending order, behind movies of equal priority: with 1, 3, 3 present, a new 2
  // goes to index 1 and a new 3 to the end.
  while (u > 0 && m_apUpdate[u - 1]->GetUpdatePriority() > pMovie->GetUpdatePriority()) {
    m_apUpdate[u] = m_apUpdate[u - 1];
    --u;
  }
  m_apUpdate[u] = pMovie;
  ++m_nUpdate;
  // A movie created while the list steps may get its first step in the same pass, with the same
  // input state still in force.
  if (m_nStepping > 0) pMovie->DeferInput();
  // Draw order goes by render target first and by draw priority within a target; equal movies keep
  // their order of creation.
  auto after = [pMovie](const COrv7VexilMovie* p) {
    return p->GetRenderTarget() > pMovie->GetRenderTarget() ||
           (p->GetRenderTarget() == pMovie->GetRenderTarget() && p->GetDrawPriority() > pMovie->GetDrawPriority());
  };
  int32_t d = m_nDraw;
  while (d > 0 && after(m_apDraw[d - 1])) {
    m_apDraw[d] = m_apDraw[d - 1];
    --d;
  }
  m_apDraw[d] = pMovie;
  ++m_nDraw;
  return nId;
}

// The caller must already have taken the movie out of m_apUpdate. Children live on: they lose
// their parent pointer, which would otherwise dangle, but keep their render target.
void COrv7VexilMovieList::Destroy(COrv7VexilMovie* pMovie) {
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (m_apUpdate[i] != pMovie && m_apUpdate[i]->GetParent() == pMovie)
      m_apUpdate[i]->SetParent(nullptr, m_apUpdate[i]->GetRenderTarget());
  for (int32_t i = 0; i < m_nDraw; ++i)
    if (m_apDraw[i] == pMovie) {
      RemoveAt(m_apDraw, m_nDraw, i);
      break;
    }
  pMovie->~COrv7VexilMovie();
  COrv7UIMemory::Free(pMovie);
}

void COrv7VexilMovieList::StepAll() {
  // A count and not a flag, so a nested pass does not end the protection of the outer one.
  ++m_nStepping;
  for (int32_t i = 0; i < m_nUpdate;) {
    COrv7VexilMovie* pMovie = m_apUpdate[i];
    pMovie->Step();
    // A message handled during the step may have created movies: find the movie again.
    int32_t at = -1;
    // If a movie at index 2 creates one that sorts to index 0, it moves to 3 itself, and going on
    // from 2 + 1 would step it twice.
    for (int32_t k = 0; k < m_nUpdate; ++k)
      if (m_apUpdate[k] == pMovie) at = k;
    // No longer listed means it may be freed, so pMovie is not touched. The index stays, since
    // later entries may have moved down.
    if (at < 0) continue;
    if (pMovie->IsCloseRequested()) {
      RemoveAt(m_apUpdate, m_nUpdate, at);
      Destroy(pMovie);
      // The next movie has moved into the freed slot, so the index does not advance.
      i = at;
    } else {
      i = at + 1;
    }
  }
  // Input is handed back to new movies only when the outermost pass is over.
  if (--m_nStepping == 0)
    for (int32_t i = 0; i < m_nUpdate; ++i) m_apUpdate[i]->DeferInput(false);
}

// Searches the draw array, so closing the same id twice does nothing the second time. The answer
// is 1 whether or not a movie was found.
int32_t COrv7VexilMovieList::Close(int32_t nId) {
  for (int32_t i = 0; i < m_nDraw; ++i) {
    COrv7VexilMovie* p = m_apDraw[i];
    if (p->GetId() != nId) continue;
    p->RequestClose();
    p->Hide();
    RemoveAt(m_apDraw, m_nDraw, i);
    break;
  }
  return 1;
}

void COrv7VexilMovieList::DrawTarget(COrv7UIDrawContext* pContext, int32_t nRenderTarget) {
  for (int32_t i = 0; i < m_nDraw; ++i)
    if (m_apDraw[i]->GetRenderTarget() == nRenderTarget) m_apDraw[i]->Draw(pContext);
}

// Like the finders below it searches the update array, so a closed movie is still found until
// StepAll removes it.
COrv7VexilMovie* COrv7VexilMovieList::FindById(int32_t nId) const {
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (m_apUpdate[i]->GetId() == nId) return m_apUpdate[i];
  return nullptr;
}

COrv7VexilMovie* COrv7VexilMovieList::FindByPlayer(const vexil::Player* pPlayer) const {
  if (!pPlayer) return nullptr;
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (m_apUpdate[i]->GetPlayer() == pPlayer) return m_apUpdate[i];
  return nullptr;
}

// Several movies may share a number; the first in update order is answered.
COrv7VexilMovie* COrv7VexilMovieList::FindByNumber(int32_t nNumber) const {
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (m_apUpdate[i]->GetNumber() == nNumber) return m_apUpdate[i];
  return nullptr;
}

namespace {
// Only the direct parent counts. If movie 7 has parent 5, the keys 5, 7 and -1 match it, but a
// child of 7 is not matched by 5.
bool InGroup(const COrv7VexilMovie* p, int32_t nKey) {
  return nKey == -1 || p->GetId() == nKey || (p->GetParent() && p->GetParent()->GetId() == nKey);
}
}  // namespace

void COrv7VexilMovieList::ShowGroup(int32_t nKey) {
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (InGroup(m_apUpdate[i], nKey)) m_apUpdate[i]->Show();
}

void COrv7VexilMovieList::HideGroup(int32_t nKey) {
  for (int32_t i = 0; i < m_nUpdate; ++i)
    if (InGroup(m_apUpdate[i], nKey)) m_apUpdate[i]->Hide();
}

// Calls a script function in each movie and ignores the result; nothing is removed from the list
// here.
void COrv7VexilMovieList::ForceCloseAll(int32_t nValue) {
  char szArgument[8];
  std::snprintf(szArgument, sizeof(szArgument), "%d", nValue);
  for (int32_t i = 0; i < m_nUpdate; ++i) {
    char szResult[8] = {};
    m_apUpdate[i]->CallFunction("ctrl_cmnForceClose", szArgument, szResult, sizeof(szResult));
  }
}

void COrv7VexilMovieList::DestroyAll() {
  // A movie whose script is running is not freed under it: the step finishes the teardown.
  if (m_nStepping > 0) {
    // Each movie is destroyed when StepAll next reaches it; those already stepped in this pass
    // wait for the following one.
    for (int32_t i = 0; i < m_nUpdate; ++i) {
      m_apUpdate[i]->RequestClose();
      m_apUpdate[i]->Hide();
    }
    for (int32_t i = 0; i < m_nDraw; ++i) m_apDraw[i] = nullptr;
    m_nDraw = 0;
    return;
  }
  while (m_nUpdate > 0) {
    COrv7VexilMovie* p = m_apUpdate[m_nUpdate - 1];
    // Taken out of the array before Destroy, as that method requires.
    m_apUpdate[--m_nUpdate] = nullptr;
    Destroy(p);
  }
  for (int32_t i = 0; i < m_nDraw; ++i) m_apDraw[i] = nullptr;
  m_nDraw = 0;
}

// The first list that holds the player ends the search even when it has no handler, and the answer
// then keeps the default set by the sender.
void COrv7VexilMovieList::Dispatch(const vexil::Player* pPlayer, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                                   int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  for (COrv7VexilMovieList* l = g_pLiveLists; l; l = l->m_pNextLive) {
    COrv7VexilMovie* pMovie = l->FindByPlayer(pPlayer);
    if (!pMovie) continue;
    if (l->m_pfnHandler) l->m_pfnHandler(l->m_pHandlerUser, pMovie, nMessageId, pAnswer, nGroups, pArgs);
    return;
  }
}

// --- listeners --------------------------------------------------------------------------------

bool COrv7VexilListenerList::Add(COrv7VexilListener* p) {
  if (!p || m_nCount >= kCapacity) return false;
  m_ap[m_nCount++] = p;
  return true;
}

void COrv7VexilListenerList::Remove(COrv7VexilListener* p) {
  for (int32_t i = 0; i < m_nCount; ++i) {
    if (m_ap[i] != p) continue;
    for (int32_t k = i + 1; k < m_nCount; ++k) m_ap[k - 1] = m_ap[k];
    m_ap[--m_nCount] = nullptr;
    return;
  }
}

void COrv7VexilListenerList::Broadcast(COrv7VexilMovie* pMovie, int32_t nMessageId, COrv7VexilListenerValue* pAnswer,
                                       int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  // All listeners get the same answer value in order of registration, so a later one can overwrite
  // what an earlier one wrote.
  for (int32_t i = 0; i < m_nCount; ++i) m_ap[i]->OnMovieMessage(pMovie, nMessageId, pAnswer, nGroups, pArgs);
}

// Fits the handler signature of a movie list, with the listener list itself as the user pointer.
void COrv7VexilListenerList::Handler(void* pUser, COrv7VexilMovie* pMovie, int32_t nMessageId,
                                     COrv7VexilListenerValue* pAnswer, int32_t nGroups, COrv7VexilListenerValue* pArgs) {
  if (pUser) static_cast<COrv7VexilListenerList*>(pUser)->Broadcast(pMovie, nMessageId, pAnswer, nGroups, pArgs);
}
