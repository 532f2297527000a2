/*
 * Keeps a container's children in two places, timeline objects in a slot vector and script-placed
 * ones in a depth-ordered map, with one name table over both. SlotOf turns a signed depth into the
 * address of its entry, and the depth lookup and the moves go through it. A rebuild runs
 * BeginRebuild, then TakeSpare and SetSlot slot by slot, then EndRebuild, which removes what was
 * not taken over. Entries are plain pointers; an object leaves for good through its own Remove.
 */
#include "vexil/builtin/DisplayList.h"

#include <new>

#include "vexil/DisplayObject.h"
#include "vexil/Memory.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/builtin/NameTable.h"

namespace vexil {

namespace {
// Slot vectors past this many entries are refused (a record depth is 16 bits).
constexpr uint32_t kMaxSlots = 65536;
// Names are matched by the address of the atom, not by its text, so both sides have to use the
// same interned atom.
uintptr_t Key(const InternedName* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

DisplayList::DisplayList(MemoryContext* pMemory, uint32_t nSlots)
    : m_pMemory(pMemory), m_depths(DepthMap::key_compare(), DepthMap::allocator_type(pMemory)), m_names(pMemory) {
  Resize(nSlots);
}

DisplayList::~DisplayList() {
  Free(m_ppCurrent);
  Free(m_ppSpare);
}

// The old vectors go first, so a refused or failed size leaves no slots rather than the previous
// ones. Objects still in them are neither removed nor unregistered here; that has to happen
// beforehand.
bool DisplayList::Resize(uint32_t nSlots) {
  Free(m_ppCurrent);
  Free(m_ppSpare);
  m_ppCurrent = m_ppSpare = nullptr;
  m_nSlots = 0;
  if (nSlots == 0) return true;
  if (nSlots > kMaxSlots) return false;
  m_ppCurrent = static_cast<DisplayObject**>(AllocateZeroed(m_pMemory, sizeof(DisplayObject*) * nSlots));
  m_ppSpare = static_cast<DisplayObject**>(AllocateZeroed(m_pMemory, sizeof(DisplayObject*) * nSlots));
  if (!m_ppCurrent || !m_ppSpare) {
    Free(m_ppCurrent);
    Free(m_ppSpare);
    m_ppCurrent = m_ppSpare = nullptr;
    return false;
  }
  m_nSlots = nSlots;
  return true;
}

void DisplayList::RegisterName(DisplayObject* p) {
  if (p && p->m_pInstanceName)
    m_names.InsertOrAssign(PooledHashMap::PointerHash(Key(p->m_pInstanceName)), Key(p->m_pInstanceName),
                           reinterpret_cast<uintptr_t>(p));
}

void DisplayList::UnregisterName(DisplayObject* p) {
  if (!p || !p->m_pInstanceName) return;
  const uintptr_t k = Key(p->m_pInstanceName);
  PooledHashMap::Entry* e = m_names.Find(PooledHashMap::PointerHash(k), k);
  // Only the object's own entry: another object may have taken the name since.
  if (e && e->value == reinterpret_cast<uintptr_t>(p)) m_names.Erase(k);
}

bool DisplayList::SetSlot(DisplayObject* p, uint32_t nSlot) {
  if (nSlot >= m_nSlots) return false;
  // The former pointer is overwritten without Remove or UnregisterName, so an occupied slot has to
  // be emptied first.
  m_ppCurrent[nSlot] = p;
  RegisterName(p);
  return true;
}

void DisplayList::RemoveSlot(uint32_t nSlot) {
  if (nSlot >= m_nSlots || !m_ppCurrent[nSlot]) return;
  DisplayObject* p = m_ppCurrent[nSlot];
  UnregisterName(p);
  // Cleared before Remove, so that code run by the removal no longer finds the object in this
  // slot.
  m_ppCurrent[nSlot] = nullptr;
  p->Remove();
}

// The object's own m_nDepth is not written here, unlike in MoveToDepth.
bool DisplayList::InsertAtDepth(DisplayObject* p, int32_t nDepth) {
  if (nDepth < 0 || nDepth > kMaxScriptDepth || !p) return false;
  auto it = m_depths.find(nDepth);
  if (it != m_depths.end()) {
    DisplayObject* pOld = it->second;
    UnregisterName(pOld);
    // The entry is replaced before the old object is removed, and the iterator is not used after
    // Remove, which may run code that changes the map.
    it->second = p;
    pOld->Remove();
  } else {
    try {
      m_depths.emplace(nDepth, p);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  RegisterName(p);
  return true;
}

void DisplayList::EraseAtDepth(int32_t nDepth) {
  auto it = m_depths.find(nDepth);
  if (it == m_depths.end()) return;
  UnregisterName(it->second);
  m_depths.erase(it);
}

// Answers the address of the entry so that callers can also write it. An empty timeline slot still
// has an address, while a free map depth gives null; MoveToDepth relies on that difference.
DisplayObject** DisplayList::SlotOf(int32_t nDepth) {
  if (nDepth >= 0) {
    if (nDepth > kMaxScriptDepth) return nullptr;
    auto it = m_depths.find(nDepth);
    return it == m_depths.end() ? nullptr : &it->second;
  }
  // With the bias of 16383, depth -16383 is slot 0 and -16380 is slot 3. The 64-bit sum keeps the
  // range test exact for every 32-bit depth.
  const int64_t nSlot = int64_t(nDepth) + kTimelineDepthBias;
  if (nSlot < 0 || nSlot >= int64_t(m_nSlots)) return nullptr;
  return &m_ppCurrent[nSlot];
}

bool DisplayList::MoveToDepth(int32_t nFrom, int32_t nTo, DisplayObject* p) {
  if (!p || nFrom == nTo) return false;
  DisplayObject** ppFrom = SlotOf(nFrom);
  if (!ppFrom || *ppFrom != p) return false;
  DisplayObject** ppTo = SlotOf(nTo);
  if (ppTo && *ppTo) {
    // Both positions are occupied, so the two objects trade places, and neither the map's keys nor
    // the name table change.
    DisplayObject* pOther = *ppTo;
    *ppTo = p;
    *ppFrom = pOther;
    p->m_nDepth = nTo;
    pOther->m_nDepth = nFrom;
    return true;
  }
  if (ppTo) {
    // An empty timeline slot.
    *ppTo = p;
  } else {
    // No address means a free script depth or a depth outside the list; the second kind is refused
    // before anything has changed.
    if (nTo < 0 || nTo > kMaxScriptDepth) return false;
    try {
      m_depths.emplace(nTo, p);
    } catch (const std::bad_alloc&) {
      return false;
    }
  }
  // The map entry is erased rather than nulled because ForEach passes map values on without a null
  // test. A move from 5 to a free 9 adds key 9, then erases key 5. Adding a std::map entry leaves
  // ppFrom valid.
  if (nFrom >= 0) m_depths.erase(nFrom);
  else *ppFrom = nullptr;
  p->m_nDepth = nTo;
  return true;
}

DisplayObject* DisplayList::FindAtDepth(int32_t nDepth) const {
  DisplayObject** pp = const_cast<DisplayList*>(this)->SlotOf(nDepth);
  return pp ? *pp : nullptr;
}

DisplayObject* DisplayList::FindByName(const InternedName* pName) const {
  if (!pName) return nullptr;
  PooledHashMap::Entry* e = m_names.Find(PooledHashMap::PointerHash(Key(pName)), Key(pName));
  return e ? reinterpret_cast<DisplayObject*>(e->value) : nullptr;
}

// This level is searched before any child's list. The descent follows the name table, so the
// contents of an unnamed child are not reached.
DisplayObject* DisplayList::FindDescendant(const InternedName* pName) const {
  if (DisplayObject* p = FindByName(pName)) return p;
  DisplayObject* pFound = nullptr;
  m_names.ForEach([&](const PooledHashMap::Entry& e) {
    if (pFound) return;
    auto* p = reinterpret_cast<DisplayObject*>(e.value);
    if (DisplayList* pChildren = ChildListOf(p)) pFound = pChildren->FindDescendant(pName);
  });
  return pFound;
}

DisplayObject* DisplayList::TakeSpare(uint32_t nSlot, int32_t nPlacementId) {
  if (nSlot >= m_nSlots) return nullptr;
  DisplayObject* p = m_ppSpare[nSlot];
  if (!p || p->m_nPlacementId != nPlacementId) return nullptr;
  // Taking the object out of the spare vector keeps EndRebuild from removing it. Its name was
  // dropped in BeginRebuild and comes back with SetSlot.
  m_ppSpare[nSlot] = nullptr;
  return p;
}

DisplayObject* DisplayList::NamedAt(size_t n) const {
  DisplayObject* pFound = nullptr;
  size_t i = 0;
  m_names.ForEach([&](const PooledHashMap::Entry& e) {
    if (i++ == n) pFound = reinterpret_cast<DisplayObject*>(e.value);
  });
  return pFound;
}

size_t DisplayList::LongestSpriteName() const {
  size_t n = 0;
  m_names.ForEach([&](const PooledHashMap::Entry& e) {
    auto* p = reinterpret_cast<DisplayObject*>(e.value);
    if (p->GetType() == kDisplaySprite && p->m_pInstanceName && p->m_pInstanceName->Length() > n)
      n = p->m_pInstanceName->Length();
  });
  return n;
}

void DisplayList::BeginRebuild() {
  DisplayObject** pp = m_ppCurrent;
  m_ppCurrent = m_ppSpare;
  m_ppSpare = pp;
  // The old objects now sit in the spare vector; their names are freed so that the objects placed
  // during the rebuild can register them.
  for (uint32_t i = 0; i < m_nSlots; ++i) UnregisterName(m_ppSpare[i]);
}

void DisplayList::EndRebuild() {
  for (uint32_t i = 0; i < m_nSlots; ++i) {
    if (DisplayObject* p = m_ppSpare[i]) {
      m_ppSpare[i] = nullptr;
      p->Remove();
    }
  }
}

void DisplayList::DropTimelineSlots() {
  for (uint32_t i = 0; i < m_nSlots; ++i) {
    UnregisterName(m_ppCurrent[i]);
    m_ppCurrent[i] = nullptr;
  }
}

void DisplayList::RemoveAll() {
  // Slots and map are emptied before the removals so that nothing a removal triggers finds an
  // object on its way to disposal through this list.
  for (uint32_t i = 0; i < m_nSlots; ++i) {
    DisplayObject* p = m_ppCurrent[i];
    m_ppCurrent[i] = nullptr;
    if (p) p->Remove();
  }
  DepthMap depths{DepthMap::key_compare(), DepthMap::allocator_type(m_pMemory)};
  // The loop walks a local map, so a removal that reaches back into m_depths cannot disturb the
  // iteration.
  depths.swap(m_depths);
  for (auto& [d, p] : depths) p->Remove();
  m_names.Clear();
}

void DisplayList::UpdateTransforms() {
  ForEach([](DisplayObject* p) { p->UpdateTransform(); });
}

void DisplayList::Render(Renderer* r) {
  bool bClip = false;
  int32_t nClipDepth = 0;
  int nLevels = 0;
  ForEach([&](DisplayObject* p) {
    // Relies on ForEach visiting ascending depths. A mask at depth 3 with clip depth 5 covers the
    // objects at 4 and 5; the one at 6 closes the masked section before it is drawn.
    if (bClip && p->m_nDepth > nClipDepth) {
      r->EndMasked();
      --nLevels;
      bClip = false;
    }
    if (p->m_nClipDepth > kNoClipDepth) {
      r->BeginMask();
      p->Render(r);
      r->EndMask();
      r->BeginMasked();
      ++nLevels;
      bClip = true;
      nClipDepth = p->m_nClipDepth;
    } else {
      p->Render(r);
    }
  });
  // A mask whose range reaches the last object has no later object to close it, so the remaining
  // sections end here.
  for (; nLevels > 0; --nLevels) r->EndMasked();
}

// Walks in the reverse of the drawing order, map from the highest depth, then slots from the last,
// so the topmost object answers first.
DisplayObject* DisplayList::FindMouseTarget(float x, float y) const {
  for (auto it = m_depths.rbegin(); it != m_depths.rend(); ++it)
    if (DisplayObject* p = it->second->FindMouseTarget(x, y)) return p;
  for (uint32_t i = m_nSlots; i-- > 0;)
    if (m_ppCurrent[i])
      if (DisplayObject* p = m_ppCurrent[i]->FindMouseTarget(x, y)) return p;
  return nullptr;
}

bool DisplayList::HitTestPoint(float x, float y) const {
  for (uint32_t i = 0; i < m_nSlots; ++i)
    if (m_ppCurrent[i] && m_ppCurrent[i]->HitTestPoint(x, y)) return true;
  for (auto& [d, p] : m_depths)
    if (p->HitTestPoint(x, y)) return true;
  return false;
}

bool DisplayList::OnKeyPress() {
  for (uint32_t i = 0; i < m_nSlots; ++i)
    if (m_ppCurrent[i] && m_ppCurrent[i]->OnKeyPress()) return true;
  for (auto& [d, p] : m_depths)
    if (p->OnKeyPress()) return true;
  return false;
}

}  // namespace vexil
