// Pooled per-frame tasks: every sound emitter is one. A task lives in a fixed-size entry of its
// list's pools, sits in the list sorted by priority, is stepped once a frame by the sweep and may
// own child tasks. Destruction is deferred: a release marks the task, the next sweep unlinks it
// and gives the entry back.
#pragma once
#include <cstddef>
#include <cstdint>

class COrv7TaskList;

// Task states.
enum : uint8_t {
  kTaskFree = 0,
  kTaskStandAlone = 1,
  kTaskLive = 2,
  kTaskDead = 3,
};
// Task phases.
enum : uint8_t {
  kTaskFinished = 0,
  kTaskStarting = 1,
  kTaskRunning = 2,
};

class COrv7TaskObject {
public:
  // Size class 8: the smallest class that holds the size.
  static constexpr int32_t kAnyClass = 8;
  static constexpr int32_t kClasses = 7;

  // Memory for a task of the list's pools, or null (no list, pools full).
  static void* AllocateInPool(size_t uSize, int32_t nList, int32_t nClass);
  // new (list, class) T(...): null when the pools are full, the constructor then does not run.
  static void* operator new(size_t uSize, int32_t nList, int32_t nClass) noexcept {
    return AllocateInPool(uSize, nList, nClass);
  }
  static void* operator new(size_t, void* p) noexcept { return p; }
  static void operator delete(void*, int32_t, int32_t) noexcept {}
  static void operator delete(void*, void*) noexcept {}
  // Pool memory is never freed through delete: a deleted task only stays reserved until the sweep.
  static void operator delete(void*) noexcept {}

  // A stand-alone task: priority 0, key 0, state 1, phase 0, in no list.
  COrv7TaskObject();
  // In its list under the running task.
  COrv7TaskObject(uint16_t nPriority, uint16_t nKey);
  // In its list under the parent (the running task when null).
  COrv7TaskObject(uint16_t nPriority, COrv7TaskObject* pParent, uint16_t nKey);
  COrv7TaskObject(const COrv7TaskObject&) = delete;
  COrv7TaskObject& operator=(const COrv7TaskObject&) = delete;
  virtual ~COrv7TaskObject();

  // Once a frame in normal mode.
  virtual void Update() = 0;
  // Instead of Update while the list is paused: releases a finished task.
  virtual void UpdatePaused();

  // Queues the task for destruction at the next sweep.
  void Release();
  // Stores the priority; the next sweep moves the task to its place.
  void SetPriority(uint16_t nPriority);
  // Serial set, state 1 or 2, phase not 0.
  bool IsActive() const {
    return (m_auSerial[0] | m_auSerial[1]) != 0 && (m_nState == kTaskStandAlone || m_nState == kTaskLive) &&
           m_nPhase != kTaskFinished;
  }
  uint64_t GetSerial() const { return static_cast<uint64_t>(m_auSerial[1]) << 32 | m_auSerial[0]; }
  COrv7TaskObject* GetNext() const { return m_pNext; }
  COrv7TaskObject* GetParent() const { return m_pParent; }
  COrv7TaskObject* GetFirstChild() const { return m_pFirstChild; }
  COrv7TaskObject* GetNextSibling() const { return m_pNextSibling; }
  uint16_t GetPriority() const { return m_nPriority; }
  uint16_t GetKey() const { return m_nKey; }
  uint8_t GetSizeClass() const { return m_nSizeClass; }
  uint8_t GetState() const { return m_nState; }
  uint8_t GetPhase() const { return m_nPhase; }
  uint8_t GetListIndex() const { return m_nListIndex; }
  void SetPhase(uint8_t n) { m_nPhase = n; }
  void SetDestroyChildren(bool b) { m_bDestroyChildren = b ? 1 : 0; }

  // The process-wide task counter (tests).
  static uint64_t PeekNextSerial();
  static void SetNextSerial(uint64_t n);

protected:
  uint32_t m_auSerial[2] = {0, 0};
  COrv7TaskObject* m_pNext = nullptr;
  COrv7TaskObject* m_pPrev = nullptr;  // the list is doubly linked: a task leaves it at once
  COrv7TaskObject* m_pParent = nullptr;
  COrv7TaskObject* m_pFirstChild = nullptr;
  COrv7TaskObject* m_pNextSibling = nullptr;
  uint16_t m_nPriority = 0;
  uint16_t m_nKey = 0;
  uint8_t m_nSizeClass = 0;
  uint8_t m_nState = kTaskStandAlone;
  uint8_t m_nPhase = kTaskFinished;
  uint8_t m_nListIndex = 0;
  uint32_t m_bDestroyChildren = 0;

private:
  friend class COrv7TaskList;
  void TakeSerial();
  void Insert(COrv7TaskObject* pParent);
};

// A task list of an index in the global table; index 0 is the game's.
class COrv7TaskList {
public:
  static constexpr int32_t kLists = 4;
  static constexpr uint32_t kEntrySizes[COrv7TaskObject::kClasses] = {80, 112, 176, 304, 560, 1072, 2096};

  // Builds list nIndex with those pool sizes (entries of 80 .. 2096 bytes); false when the index
  // is out of range or already built.
  static bool Create(int32_t nIndex, uint32_t n80, uint32_t n112, uint32_t n176, uint32_t n304, uint32_t n560,
                     uint32_t n1072, uint32_t n2096);
  // Destroys every task of the list, frees the pools and clears the table entry. Whoever keeps a
  // weak reference to one of its tasks (an object's sounds) goes first: ResolveAny of a freed
  // pool's task would read freed memory.
  static void Destroy(int32_t nIndex);
  static COrv7TaskList* Get(int32_t nIndex);
  // The task at p when its entry holds a live task of that serial and it is active, else null.
  static COrv7TaskObject* Resolve(int32_t nIndex, const COrv7TaskObject* p, uint64_t uSerial);
  // The same through whichever list's pools hold p; a task in no pool (stand-alone) is read
  // directly, so it must still exist.
  static COrv7TaskObject* ResolveAny(const COrv7TaskObject* p, uint64_t uSerial);

  // Once a frame: destroys what was released, re-sorts, then steps every task in priority order.
  void Sweep();
  // The next sweep destroys every task.
  void KillAll() { m_bKillAll = 1; }
  // Releases every task of the key.
  void KillByKey(uint16_t nKey);
  // Releases every task whose key, unsigned, is at least nKey.
  void KillFromKey(uint16_t nKey);
  void SetPaused(bool b) { m_bPaused = b ? 1 : 0; }
  bool IsPaused() const { return m_bPaused != 0; }

  COrv7TaskObject* GetHead() const { return m_pHead; }
  int32_t GetCount() const { return m_nCount; }
  uint32_t GetUsed(int32_t nClass) const { return nClass >= 0 && nClass < COrv7TaskObject::kClasses ? m_auUsed[nClass] : 0; }
  uint32_t GetCapacity(int32_t nClass) const {
    return nClass >= 0 && nClass < COrv7TaskObject::kClasses ? m_auCapacity[nClass] : 0;
  }
  uint32_t GetTotalCapacity() const { return m_uTotal; }
  COrv7TaskObject* GetRunning() const { return m_pRunning; }
  int32_t GetPendingCount() const { return m_nPending; }
  int32_t GetIndex() const { return m_nIndex; }

private:
  friend class COrv7TaskObject;
  COrv7TaskList() = default;
  ~COrv7TaskList();
  void* Allocate(int32_t nClass);
  // Pool entry of a task's memory, -1 when it is not in this list's pool of that class.
  int32_t EntryOf(const void* p, int32_t nClass) const;
  // The class and entry of a task's memory by its address alone (a destroyed task is not read).
  bool Locate(const void* p, int32_t* pClass, int32_t* pEntry) const;
  uint8_t EntryState(const void* p) const;
  void Link(COrv7TaskObject* t);
  void Unlink(COrv7TaskObject* t);
  // Links the re-sort list's tasks again in one pass over the list.
  void Resort();
  void PushPending(COrv7TaskObject* t);
  void DestroyTree(COrv7TaskObject* t, bool bTop);
  void DestroyOne(COrv7TaskObject* t);
  void DropDestructed(const void* p);
  void FreeEntry(const void* p);
  bool IsDestructed(const void* p) const;

  uint8_t* m_apPool[COrv7TaskObject::kClasses] = {};
  uint32_t m_auCapacity[COrv7TaskObject::kClasses] = {};
  // Per entry: 0 free, else reserved; bit 1 set once its destructor has run.
  uint8_t* m_apEntry[COrv7TaskObject::kClasses] = {};
  uint32_t m_uTotal = 0;
  COrv7TaskObject* m_pHead = nullptr;
  int32_t m_nCount = 0;
  uint32_t m_auUsed[COrv7TaskObject::kClasses] = {};
  COrv7TaskObject* m_pRunning = nullptr;
  COrv7TaskObject* m_pDestroying = nullptr;
  COrv7TaskObject* m_pStepNext = nullptr;  // the step's next task, moved on when it leaves the list
  uint32_t m_auCursor[COrv7TaskObject::kClasses] = {};
  COrv7TaskObject** m_ppPending = nullptr;
  int32_t m_nPending = 0;
  int32_t m_nPendingCap = 0;
  COrv7TaskObject** m_ppResort = nullptr;
  int32_t m_nResort = 0;
  int32_t m_nResortCap = 0;
  uint8_t m_bKillAll = 0;
  uint8_t m_bPaused = 0;
  int32_t m_nIndex = 0;
};

// A task by pointer and serial: resolves while the serial matches and the task is active.
class COrv7TaskRef {
public:
  void Bind(COrv7TaskObject* p) {
    m_p = p;
    m_uSerial = p ? p->GetSerial() : 0;
    m_nList = p && p->GetState() == kTaskLive ? p->GetListIndex() : -1;
  }
  void Clear() { Bind(nullptr); }
  // A pooled task is looked up through its list, so a destroyed one is never read.
  COrv7TaskObject* Get() const {
    if (!m_p || m_uSerial == 0) return nullptr;
    if (m_nList >= 0) return COrv7TaskList::Resolve(m_nList, m_p, m_uSerial);
    return m_p->GetSerial() == m_uSerial && m_p->IsActive() ? m_p : nullptr;
  }

private:
  COrv7TaskObject* m_p = nullptr;
  uint64_t m_uSerial = 0;
  int32_t m_nList = -1;
};
