/*
 * Runs tasks out of fixed-size pool entries, with deferred destruction and stepping by priority.
 * Allocation reserves an entry and leaves a note in g_pending, from which the task's constructor
 * learns its list and class before it links itself in. Release and direct deletion both queue the
 * task, and Sweep, called once a frame, first destroys what is queued, then re-sorts changed
 * priorities, then steps the list. The byte kept for each entry tells whether its memory still
 * holds an object, so stale pointers are checked there before they are read.
 */
#include "sound/TaskObject.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
COrv7TaskList* g_apLists[COrv7TaskList::kLists] = {};
uint64_t g_uNextTaskSerial = 1;

// What the last pool allocation wrote for the task built in it next.
struct SPendingEntry {
  const void* p = nullptr;
  uint8_t nList = 0;
  uint8_t nClass = 0;
};
// Holds one allocation at a time. A second pooled new before the first task is constructed, for
// example in a constructor argument, would overwrite it, and the first task would come up
// stand-alone.
SPendingEntry g_pending;

constexpr uint8_t kEntryReserved = 1;
constexpr uint8_t kEntryDestructed = 2;

// Gives the smallest class that holds u bytes: 80 gives class 0, 81 gives class 1. Anything above
// 2096 also ends at the last class, so the caller has to check the upper limit.
int32_t ClassFor(size_t u) {
  for (int32_t c = 0; c < COrv7TaskObject::kClasses - 1; ++c)
    if (u <= COrv7TaskList::kEntrySizes[c]) return c;
  return COrv7TaskObject::kClasses - 1;
}
}  // namespace

// Task.

uint64_t COrv7TaskObject::PeekNextSerial() { return g_uNextTaskSerial; }
void COrv7TaskObject::SetNextSerial(uint64_t n) { g_uNextTaskSerial = n ? n : 1; }

// Zero is skipped when the counter wraps, because a serial of 0 marks a task as inactive and a
// reference as empty.
void COrv7TaskObject::TakeSerial() {
  m_auSerial[0] = static_cast<uint32_t>(g_uNextTaskSerial);
  m_auSerial[1] = static_cast<uint32_t>(g_uNextTaskSerial >> 32);
  if (++g_uNextTaskSerial == 0) g_uNextTaskSerial = 1;
}

void* COrv7TaskObject::AllocateInPool(size_t uSize, int32_t nList, int32_t nClass) {
  COrv7TaskList* pList = COrv7TaskList::Get(nList);
  if (!pList) return nullptr;
  // Resolved before the range check, since kAnyClass is 8 and would fail it.
  if (nClass == kAnyClass) nClass = ClassFor(uSize);
  if (nClass < 0 || nClass >= kClasses) return nullptr;
  // A class smaller than the task cannot take it: start at the first that can.
  const int32_t nFits = ClassFor(uSize);
  if (uSize > COrv7TaskList::kEntrySizes[kClasses - 1]) return nullptr;
  if (nClass < nFits) nClass = nFits;
  void* p = pList->Allocate(nClass);
  return p;
}

COrv7TaskObject::COrv7TaskObject() { TakeSerial(); }

COrv7TaskObject::COrv7TaskObject(uint16_t nPriority, uint16_t nKey) : COrv7TaskObject(nPriority, nullptr, nKey) {}

COrv7TaskObject::COrv7TaskObject(uint16_t nPriority, COrv7TaskObject* pParent, uint16_t nKey)
    : m_nPriority(nPriority), m_nKey(nKey) {
  TakeSerial();
  if (g_pending.p != this) {
    // Not built in a pool entry: a stand-alone task that is in no list.
    m_nState = kTaskStandAlone;
    m_nPhase = kTaskStarting;
    return;
  }
  g_pending.p = nullptr;
  m_nListIndex = g_pending.nList;
  m_nSizeClass = g_pending.nClass;
  m_nState = kTaskLive;
  m_nPhase = kTaskStarting;
  Insert(pParent);
}

void COrv7TaskObject::Insert(COrv7TaskObject* pParent) {
  COrv7TaskList* pList = COrv7TaskList::Get(m_nListIndex);
  if (!pList) return;
  if (!pParent) pParent = pList->m_pRunning;
  if (pParent && pParent->IsActive() && pParent != this) {
    m_pParent = pParent;
    // Appended at the end, so siblings stay in the order they were made; lookups by child index
    // depend on that.
    COrv7TaskObject** pp = &pParent->m_pFirstChild;
    while (*pp) pp = &(*pp)->m_pNextSibling;
    *pp = this;
  }
  // During a step the next task is already chosen: a new task that lands directly behind the
  // running one waits for the next sweep, while one that lands further down is still stepped in
  // this one.
  pList->Link(this);
  ++pList->m_auUsed[m_nSizeClass];
  ++pList->m_nCount;
}

COrv7TaskObject::~COrv7TaskObject() {
  COrv7TaskList* pList = COrv7TaskList::Get(m_nListIndex);
  // A stand-alone task keeps list 0 and class 0 from its defaults, so it is its address, not these
  // fields, that shows it is in no pool.
  const int32_t nEntry = pList ? pList->EntryOf(this, m_nSizeClass) : -1;
  if (nEntry < 0 || pList->m_pDestroying == this) return;  // stand-alone, or the sweep frees the entry
  // Destroyed directly during the frame: it leaves the list and its family now, while it is still
  // an object; the entry stays reserved until the sweep, which does not run the destructor again.
  if (m_pParent) {
    for (COrv7TaskObject** pp = &m_pParent->m_pFirstChild; *pp; pp = &(*pp)->m_pNextSibling) {
      if (*pp != this) continue;
      *pp = m_pNextSibling;
      break;
    }
  }
  for (COrv7TaskObject* c = m_pFirstChild; c;) {
    COrv7TaskObject* pNext = c->m_pNextSibling;
    c->m_pParent = nullptr;
    c->m_pNextSibling = nullptr;
    c = pNext;
  }
  pList->Unlink(this);
  // Otherwise a task created later in the same Update would take this destroyed object as its
  // parent.
  if (pList->m_pRunning == this) pList->m_pRunning = nullptr;
  // A task that was released before is already queued and must not be queued twice.
  const bool bPending = m_nState == kTaskDead;
  pList->m_apEntry[m_nSizeClass][nEntry] |= kEntryDestructed;
  if (!bPending) pList->PushPending(this);
}

void COrv7TaskObject::UpdatePaused() {
  if (m_nPhase == kTaskFinished) Release();
}

// Only marks and queues, so it may be called while the list is being walked, and a second call
// does nothing. The task stays linked until the next sweep, and if its turn in the current pass is
// still to come it is stepped once more. A stand-alone task is just marked dead.
void COrv7TaskObject::Release() {
  if (m_nState == kTaskDead || m_nState == kTaskFree) return;
  COrv7TaskList* pList = m_nState == kTaskLive ? COrv7TaskList::Get(m_nListIndex) : nullptr;
  m_nState = kTaskDead;
  if (pList) pList->PushPending(this);
}

void COrv7TaskObject::SetPriority(uint16_t nPriority) {
  m_nPriority = nPriority;
  COrv7TaskList* pList = m_nState == kTaskLive ? COrv7TaskList::Get(m_nListIndex) : nullptr;
  if (!pList) return;
  // One entry per task: Resort would link a task queued twice a second time and break the chain.
  for (int32_t i = 0; i < pList->m_nResort; ++i)
    if (pList->m_ppResort[i] == this) return;
  if (pList->m_nResort == pList->m_nResortCap) {
    const int32_t nCap = pList->m_nResortCap * 2;
    auto** pp = static_cast<COrv7TaskObject**>(std::realloc(pList->m_ppResort, sizeof(void*) * nCap));
    if (!pp) return;
    pList->m_ppResort = pp;
    pList->m_nResortCap = nCap;
  }
  pList->m_ppResort[pList->m_nResort++] = this;
}

// List.

COrv7TaskList* COrv7TaskList::Get(int32_t nIndex) { return nIndex >= 0 && nIndex < kLists ? g_apLists[nIndex] : nullptr; }

bool COrv7TaskList::Create(int32_t nIndex, uint32_t n80, uint32_t n112, uint32_t n176, uint32_t n304, uint32_t n560,
                           uint32_t n1072, uint32_t n2096) {
  if (nIndex < 0 || nIndex >= kLists || g_apLists[nIndex]) return false;
  auto* l = new COrv7TaskList();
  l->m_nIndex = nIndex;
  const uint32_t an[COrv7TaskObject::kClasses] = {n80, n112, n176, n304, n560, n1072, n2096};
  for (int32_t c = 0; c < COrv7TaskObject::kClasses; ++c) {
    l->m_auCapacity[c] = an[c];
    l->m_uTotal += an[c];
    if (an[c] == 0) continue;
    l->m_apPool[c] = static_cast<uint8_t*>(std::calloc(an[c], kEntrySizes[c]));
    l->m_apEntry[c] = static_cast<uint8_t*>(std::calloc(an[c], 1));
  }
  // At least 1, because PushPending grows the array by doubling: 10 entries give room for 5, a
  // single entry gives 1.
  l->m_nPendingCap = static_cast<int32_t>(l->m_uTotal / 2 > 0 ? l->m_uTotal / 2 : 1);
  l->m_ppPending = static_cast<COrv7TaskObject**>(std::calloc(l->m_nPendingCap, sizeof(void*)));
  l->m_nResortCap = 64;
  l->m_ppResort = static_cast<COrv7TaskObject**>(std::calloc(l->m_nResortCap, sizeof(void*)));
  g_apLists[nIndex] = l;
  return true;
}

void COrv7TaskList::Destroy(int32_t nIndex) {
  COrv7TaskList* l = Get(nIndex);
  if (!l) return;
  l->m_bKillAll = 1;
  l->Sweep();
  // Cleared only after the sweep, since the task destructors find their list through this table.
  g_apLists[nIndex] = nullptr;
  delete l;
}

COrv7TaskList::~COrv7TaskList() {
  for (int32_t c = 0; c < COrv7TaskObject::kClasses; ++c) {
    std::free(m_apPool[c]);
    std::free(m_apEntry[c]);
  }
  std::free(m_ppPending);
  std::free(m_ppResort);
}

// Searches from just behind the last entry handed out, wrapping round: with 4 entries and the
// cursor at 3 the order is 3, 0, 1, 2. After one full class only one more class with a pool is
// tried, so null can come back while a still larger class has room.
void* COrv7TaskList::Allocate(int32_t nClass) {
  bool bRetried = false;
  for (int32_t c = nClass; c < COrv7TaskObject::kClasses;) {
    if (!m_apPool[c]) {
      ++c;  // a class without a pool passes on to the next
      continue;
    }
    const uint32_t uCap = m_auCapacity[c];
    for (uint32_t i = 0, e = m_auCursor[c]; i < uCap; ++i, e = (e + 1) % uCap) {
      if (m_apEntry[c][e] != 0) continue;
      m_apEntry[c][e] = kEntryReserved;
      m_auCursor[c] = (e + 1) % uCap;
      void* p = m_apPool[c] + static_cast<size_t>(e) * kEntrySizes[c];
      g_pending.p = p;
      g_pending.nList = static_cast<uint8_t>(m_nIndex);
      // The class actually used, which may be larger than the one asked for; EntryOf needs it to
      // find the entry again.
      g_pending.nClass = static_cast<uint8_t>(c);
      return p;
    }
    // Full: the next class once.
    if (bRetried) return nullptr;
    bRetried = true;
    ++c;
  }
  return nullptr;
}

int32_t COrv7TaskList::EntryOf(const void* p, int32_t nClass) const {
  if (nClass < 0 || nClass >= COrv7TaskObject::kClasses || !m_apPool[nClass]) return -1;
  const auto* b = static_cast<const uint8_t*>(p);
  const uint8_t* pBase = m_apPool[nClass];
  if (b < pBase || b >= pBase + static_cast<size_t>(m_auCapacity[nClass]) * kEntrySizes[nClass]) return -1;
  // An address inside an entry counts as that entry: 230 bytes into the 112-byte pool is entry 2.
  return static_cast<int32_t>(static_cast<size_t>(b - pBase) / kEntrySizes[nClass]);
}

bool COrv7TaskList::Locate(const void* p, int32_t* pClass, int32_t* pEntry) const {
  for (int32_t c = 0; c < COrv7TaskObject::kClasses; ++c) {
    const int32_t e = EntryOf(p, c);
    if (e < 0) continue;
    *pClass = c;
    *pEntry = e;
    return true;
  }
  return false;
}

uint8_t COrv7TaskList::EntryState(const void* p) const {
  int32_t c = 0, e = 0;
  return Locate(p, &c, &e) ? m_apEntry[c][e] : 0;
}

void COrv7TaskList::FreeEntry(const void* p) {
  int32_t c = 0, e = 0;
  if (Locate(p, &c, &e)) m_apEntry[c][e] = 0;
}

bool COrv7TaskList::IsDestructed(const void* p) const { return (EntryState(p) & kEntryDestructed) != 0; }

COrv7TaskObject* COrv7TaskList::Resolve(int32_t nIndex, const COrv7TaskObject* p, uint64_t uSerial) {
  const COrv7TaskList* l = Get(nIndex);
  if (!l) return nullptr;
  const uint8_t u = l->EntryState(p);
  // Checked before the object is touched, as a free or destructed entry holds none. The serial
  // then tells a new task in a reused entry from the one that was meant.
  if (u == 0 || (u & kEntryDestructed)) return nullptr;
  auto* t = const_cast<COrv7TaskObject*>(p);
  return t->GetSerial() == uSerial && t->IsActive() ? t : nullptr;
}

COrv7TaskObject* COrv7TaskList::ResolveAny(const COrv7TaskObject* p, uint64_t uSerial) {
  if (!p || uSerial == 0) return nullptr;
  for (int32_t i = 0; i < kLists; ++i) {
    const COrv7TaskList* l = Get(i);
    int32_t c = 0, e = 0;
    // Null from the owning list is final; going on to the direct read below would touch a task
    // that may be destroyed.
    if (l && l->Locate(p, &c, &e)) return Resolve(i, p, uSerial);
  }
  auto* t = const_cast<COrv7TaskObject*>(p);
  return t->GetSerial() == uSerial && t->IsActive() ? t : nullptr;
}

// Equal priorities keep their order of arrival: 20 put into 10, 20, 30 goes behind the existing
// 20.
void COrv7TaskList::Link(COrv7TaskObject* t) {
  COrv7TaskObject* pPrev = nullptr;
  COrv7TaskObject* r = m_pHead;
  while (r && r->m_nPriority <= t->m_nPriority) pPrev = r, r = r->m_pNext;
  t->m_pPrev = pPrev;
  t->m_pNext = r;
  if (pPrev) pPrev->m_pNext = t;
  else m_pHead = t;
  if (r) r->m_pPrev = t;
}

void COrv7TaskList::Unlink(COrv7TaskObject* t) {
  if (!t->m_pPrev && m_pHead != t) return;  // not in the list
  if (m_pStepNext == t) m_pStepNext = t->m_pNext;
  if (t->m_pPrev) t->m_pPrev->m_pNext = t->m_pNext;
  else m_pHead = t->m_pNext;
  if (t->m_pNext) t->m_pNext->m_pPrev = t->m_pPrev;
  // With both links null a second Unlink of the same task returns at the first test.
  t->m_pNext = t->m_pPrev = nullptr;
}

void COrv7TaskList::Resort() {
  // Taking each task out and linking it again before the first larger priority is the same as
  // merging the tasks, stably sorted by priority, behind the list's equal priorities.
  int32_t n = 0;
  for (int32_t i = 0; i < m_nResort; ++i) {
    COrv7TaskObject* t = m_ppResort[i];
    const uint8_t u = EntryState(t);
    if (u == 0 || (u & kEntryDestructed) || t->m_nState != kTaskLive) continue;
    Unlink(t);
    m_ppResort[n++] = t;
  }
  m_nResort = 0;
  // Insertion sort: stable, and the list is short (64 reserved).
  for (int32_t i = 1; i < n; ++i) {
    COrv7TaskObject* t = m_ppResort[i];
    int32_t j = i;
    for (; j > 0 && m_ppResort[j - 1]->m_nPriority > t->m_nPriority; --j) m_ppResort[j] = m_ppResort[j - 1];
    m_ppResort[j] = t;
  }
  // One walk is enough because the tasks are sorted: the position never moves back. Tasks 20a and
  // 20b put into 10, 30 give 10, 20a, 20b, 30.
  COrv7TaskObject* pPrev = nullptr;
  COrv7TaskObject* r = m_pHead;
  for (int32_t i = 0; i < n; ++i) {
    COrv7TaskObject* t = m_ppResort[i];
    while (r && r->m_nPriority <= t->m_nPriority) pPrev = r, r = r->m_pNext;
    t->m_pPrev = pPrev;
    t->m_pNext = r;
    if (pPrev) pPrev->m_pNext = t;
    else m_pHead = t;
    if (r) r->m_pPrev = t;
    pPrev = t;
  }
}

void COrv7TaskList::PushPending(COrv7TaskObject* t) {
  if (m_nPending == m_nPendingCap) {
    const int32_t nCap = m_nPendingCap * 2;
    auto** pp = static_cast<COrv7TaskObject**>(std::realloc(m_ppPending, sizeof(void*) * nCap));
    if (!pp) return;
    m_ppPending = pp;
    m_nPendingCap = nCap;
  }
  m_ppPending[m_nPending++] = t;
}

void COrv7TaskList::DestroyOne(COrv7TaskObject* t) {
  if (!IsDestructed(t)) {
    t->m_nState = kTaskDead;
    // Makes the base destructor return early, because unlinking and counting are the caller's work
    // here. The dead state set above turns a Release from the task's own destructor into a no-op.
    m_pDestroying = t;
    t->~COrv7TaskObject();
    m_pDestroying = nullptr;
  }
  // The entry's bookkeeping is the list's: the destroyed object is not read again.
  FreeEntry(t);
}

// Destroys the children before the task itself. Only the top task is cut out of its parent's
// chain; in the recursion the caller is already walking that chain and drops it whole. A child
// that is already dead is just detached, since it has its own place in the queue.
void COrv7TaskList::DestroyTree(COrv7TaskObject* t, bool bTop) {
  if (bTop && t->m_pParent) {
    for (COrv7TaskObject** pp = &t->m_pParent->m_pFirstChild; *pp; pp = &(*pp)->m_pNextSibling) {
      if (*pp != t) continue;
      *pp = t->m_pNextSibling;
      break;
    }
  }
  t->m_pParent = nullptr;
  t->m_pNextSibling = nullptr;
  for (COrv7TaskObject* c = t->m_pFirstChild; c;) {
    COrv7TaskObject* pNext = c->m_pNextSibling;
    const bool bFree = EntryState(c) == 0;
    if (t->m_bDestroyChildren && !bFree && c->m_nState != kTaskDead) {
      DestroyTree(c, false);
    } else {
      // A child that outlives its parent no longer points at it.
      c->m_pParent = nullptr;
      c->m_pNextSibling = nullptr;
    }
    c = pNext;
  }
  t->m_pFirstChild = nullptr;
  Unlink(t);
  if (m_auUsed[t->m_nSizeClass] > 0) --m_auUsed[t->m_nSizeClass];
  if (m_nCount > 0) --m_nCount;
  DestroyOne(t);
}

void COrv7TaskList::DropDestructed(const void* p) {
  // Deleted during the frame: it left the list then; its counts and entry go now.
  int32_t c = 0, e = 0;
  if (!Locate(p, &c, &e) || m_apEntry[c][e] == 0) return;
  if (m_auUsed[c] > 0) --m_auUsed[c];
  if (m_nCount > 0) --m_nCount;
  m_apEntry[c][e] = 0;
}

void COrv7TaskList::Sweep() {
  if (m_bKillAll) {
    // Every pending task, then every task still in the list.
    for (int32_t i = 0; i < m_nPending; ++i) {
      COrv7TaskObject* t = m_ppPending[i];
      const uint8_t u = EntryState(t);
      if (u == 0) continue;
      if (u & kEntryDestructed) {
        FreeEntry(t);
        continue;
      }
      Unlink(t);
      DestroyOne(t);
    }
    m_nPending = 0;
    while (COrv7TaskObject* t = m_pHead) {
      m_pHead = t->m_pNext;
      // Relatives may already be destroyed, so no link to them is kept for the destructor to
      // follow.
      t->m_pParent = t->m_pFirstChild = t->m_pNextSibling = t->m_pNext = t->m_pPrev = nullptr;
      DestroyOne(t);
    }
    m_nCount = 0;
    // Reset as a whole, since this branch does not count tasks down one by one.
    for (uint32_t& u : m_auUsed) u = 0;
    m_nPending = 0;
    m_nResort = 0;
    m_bKillAll = 0;
    return;
  }
  // A destructor may release more tasks: the count is read each time round.
  for (int32_t i = 0; i < m_nPending; ++i) {
    COrv7TaskObject* t = m_ppPending[i];
    const uint8_t u = EntryState(t);
    if (u == 0) continue;  // went with a parent's subtree
    if (u & kEntryDestructed) DropDestructed(t);
    else DestroyTree(t, true);
  }
  m_nPending = 0;

  // After the destruction, so entries freed above are recognised and skipped, and before the step,
  // so a priority changed last frame counts in this one.
  Resort();

  // A task deleted during the pass leaves the list at once and moves the step's next task on.
  for (COrv7TaskObject* t = m_pHead; t; t = m_pStepNext) {
    m_pStepNext = t->m_pNext;
    // The default parent for tasks created during this Update; outside the step it is null and
    // such tasks have no parent.
    m_pRunning = t;
    if (m_bPaused) t->UpdatePaused();
    else t->Update();
  }
  m_pStepNext = nullptr;
  m_pRunning = nullptr;
}

void COrv7TaskList::KillByKey(uint16_t nKey) {
  for (COrv7TaskObject* t = m_pHead; t; t = t->m_pNext)
    if (t->m_nKey == nKey) t->Release();
}

// A key of 0 releases every task in the list.
void COrv7TaskList::KillFromKey(uint16_t nKey) {
  for (COrv7TaskObject* t = m_pHead; t; t = t->m_pNext)
    if (t->m_nKey >= nKey) t->Release();
}
