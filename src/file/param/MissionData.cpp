/*
 * Turns a mission parameter tree into linked arrays of pointer views held in one heap block. A
 * table with one row per node kind drives a single recursive routine, which runs twice over the
 * same image: first without memory to add up the bytes, then over the allocated block to fill the
 * views. Both runs must take the same branches, or the block would not match what the second one
 * carves. Afterwards groups are linked to their runs of units and flags. The tree class owns the
 * block, and the views it hands out end with the next unload or load from an item.
 */
#include "file/param/MissionData.h"

#include <cstring>

#include "core/ProgramHeap.h"
#include "file/dpl/DplPackage.h"

namespace ORV {

namespace {

// The node kinds of the mission tree. Each kind's view is an array of pointer
// slots: slot 0 the value area, then the kind's own slots.
enum Kind : uint8_t {
  // The order must match the rows of kKinds, which is indexed by these values.
  kLeaf, kLeafSlot4, kGroup, kSelectorRec, kLeafList, kCommand, kOrder, kOrderList, kMoveVariant, kKey,
  kKeyList, kChannelSet, kMovement, kMember, kMemberList, kUnit, kUnitList, kRuleVariant, kRule, kRuleList,
  kFlag, kFlagList, kGroupList, kPhase, kPhaseList, kSelectorList, kPlainList, kRoot, kKindCount
};
// A leaf has only its value area. An array takes its length from the value area and has children
// of one kind. A record gives each child position its own kind and slot. A variant picks one slot
// by its first value byte and takes its payload from child 0.
enum Form : uint8_t { kFormLeaf, kFormArray, kFormRecord, kFormVariant };

// The position in the child array is the child's index in the tree node; uSlot is where its view
// goes in the parent's view, and the two need not agree.
struct ChildSpec {
  uint8_t uKind;
  uint8_t uSlot;
};
// One row tells Pass::Node all it needs for a kind. Arrays behind the pointers must have at least
// uParts entries, since that is the only bound checked before they are indexed.
struct KindSpec {
  Form form;
  uint8_t uSlots;     // pointers in the kind's view
  uint8_t uParts;     // record children, variant tags
  uint8_t uCountBytes;  // arrays: 1, 2 or 4 (signed)
  uint16_t uMinValue;   // bytes the value area must hold for its pointer to be set
  uint8_t uElement;     // array element kind
  const ChildSpec* pChildren;   // records
  const uint8_t* pTagSlots;     // variants: view slot per tag
  const uint16_t* pTagMin;      // variants: payload bytes per tag
};

constexpr ChildSpec kKeyChildren[] = {{kLeafList, 1}};
constexpr ChildSpec kChannelChildren[] = {
    {kKeyList, 1},  {kKeyList, 2},  {kKeyList, 3},  {kKeyList, 4},  {kKeyList, 5},  {kKeyList, 6},
    {kKeyList, 7},  {kKeyList, 8},  {kKeyList, 9},  {kKeyList, 10}, {kKeyList, 11}, {kKeyList, 12},
    {kKeyList, 13}, {kKeyList, 14}, {kKeyList, 15}, {kKeyList, 16}, {kKeyList, 17}, {kKeyList, 18}};
constexpr ChildSpec kMovementChildren[] = {{kMoveVariant, 1}, {kChannelSet, 2}, {kLeafSlot4, 3},
                                           {kLeaf, 4},        {kLeaf, 5},       {kLeaf, 6}};
// Child 0 goes to slot 2 and child 1 to slot 1, so the view order differs from the tree order.
constexpr ChildSpec kMemberChildren[] = {{kMovement, 2}, {kOrderList, 1}};
constexpr ChildSpec kUnitChildren[] = {{kOrderList, 1}, {kMemberList, 2}};
constexpr ChildSpec kFlagChildren[] = {{kRuleList, 1}};
constexpr ChildSpec kRootChildren[] = {{kGroupList, 1}, {kUnitList, 2},     {kFlagList, 3},
                                       {kPhaseList, 4}, {kSelectorList, 5}, {kPlainList, 6}};

constexpr uint8_t kCommandSlots[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
// Only tags 5 and 12 demand a minimum payload, 5 and 10 bytes.
constexpr uint16_t kCommandMin[] = {0, 0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 10};
constexpr uint8_t kMoveSlots[] = {1, 2, 3};
constexpr uint16_t kMoveMin[] = {0, 0, 0};
// Slots are not simply tag + 1: tag 6 goes to slot 8 and tag 7 to slot 11. Slots 7, 9 and 10 are
// not filled from here and stay null.
constexpr uint8_t kRuleSlots[] = {1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15};
// The record bytes of the action (tag 0) and of each condition kind (tags 1-11).
constexpr uint16_t kRuleMin[] = {11, 8, 5, 2, 6, 46, 0, 1, 6, 9, 5, 9};
// The last two tags cross over: tag 2 goes to slot 4 and tag 3 to slot 3.
constexpr uint8_t kPhaseSlots[] = {1, 2, 4, 3};
constexpr uint16_t kPhaseMin[] = {53, 4, 0, 6};

// Some rows have more slots than Node fills from children. The two extra slots of kGroup are set
// by SetGroupLinks, and slots 2 to 4 of kSelectorList by a byte in its records. The 169 bytes
// asked of kSelectorRec cover that byte at index 168.
constexpr KindSpec kKinds[kKindCount] = {
    /* kLeaf */ {kFormLeaf, 1, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    /* kLeafSlot4 */ {kFormLeaf, 4, 0, 0, 0, 0, nullptr, nullptr, nullptr},
    /* kGroup */ {kFormLeaf, 3, 0, 0, 6, 0, nullptr, nullptr, nullptr},
    /* kSelectorRec */ {kFormLeaf, 1, 0, 0, 169, 0, nullptr, nullptr, nullptr},
    /* kLeafList */ {kFormArray, 2, 0, 1, 1, kLeaf, nullptr, nullptr, nullptr},
    /* kCommand */ {kFormVariant, 14, 13, 0, 1, 0, nullptr, kCommandSlots, kCommandMin},
    /* kOrder */ {kFormArray, 2, 0, 1, 1, kCommand, nullptr, nullptr, nullptr},
    /* kOrderList */ {kFormArray, 2, 0, 1, 1, kOrder, nullptr, nullptr, nullptr},
    /* kMoveVariant */ {kFormVariant, 4, 3, 0, 1, 0, nullptr, kMoveSlots, kMoveMin},
    /* kKey */ {kFormRecord, 2, 1, 0, 0, 0, kKeyChildren, nullptr, nullptr},
    /* kKeyList */ {kFormArray, 2, 0, 4, 4, kKey, nullptr, nullptr, nullptr},
    /* kChannelSet */ {kFormRecord, 19, 18, 0, 0, 0, kChannelChildren, nullptr, nullptr},
    /* kMovement */ {kFormRecord, 7, 6, 0, 0, 0, kMovementChildren, nullptr, nullptr},
    /* kMember */ {kFormRecord, 3, 2, 0, 0, 0, kMemberChildren, nullptr, nullptr},
    /* kMemberList */ {kFormArray, 2, 0, 1, 1, kMember, nullptr, nullptr, nullptr},
    /* kUnit */ {kFormRecord, 3, 2, 0, 88, 0, kUnitChildren, nullptr, nullptr},
    /* kUnitList */ {kFormArray, 2, 0, 2, 2, kUnit, nullptr, nullptr, nullptr},
    /* kRuleVariant */ {kFormVariant, 16, 12, 0, 1, 0, nullptr, kRuleSlots, kRuleMin},
    /* kRule */ {kFormArray, 2, 0, 1, 1, kRuleVariant, nullptr, nullptr, nullptr},
    /* kRuleList */ {kFormArray, 2, 0, 1, 1, kRule, nullptr, nullptr, nullptr},
    /* kFlag */ {kFormRecord, 2, 1, 0, 7, 0, kFlagChildren, nullptr, nullptr},
    /* kFlagList */ {kFormArray, 2, 0, 2, 2, kFlag, nullptr, nullptr, nullptr},
    /* kGroupList */ {kFormArray, 2, 0, 1, 1, kGroup, nullptr, nullptr, nullptr},
    /* kPhase */ {kFormVariant, 5, 4, 0, 1, 0, nullptr, kPhaseSlots, kPhaseMin},
    /* kPhaseList */ {kFormArray, 2, 0, 1, 1, kPhase, nullptr, nullptr, nullptr},
    /* kSelectorList */ {kFormArray, 5, 0, 1, 1, kSelectorRec, nullptr, nullptr, nullptr},
    /* kPlainList */ {kFormArray, 2, 0, 1, 1, kLeaf, nullptr, nullptr, nullptr},
    /* kRoot */ {kFormRecord, 8, 6, 0, 542, 0, kRootChildren, nullptr, nullptr},
};

// Views are written by slot number and read through these structs, so sizes must agree with
// uSlots. The checks cover sizes only; member order has to be kept by hand.
static_assert(sizeof(MissionCommandView) == 14 * sizeof(void*), "command view slots");
static_assert(sizeof(MissionRuleVariantView) == 16 * sizeof(void*), "rule variant view slots");
static_assert(sizeof(MissionPhaseView) == 5 * sizeof(void*), "phase view slots");
static_assert(sizeof(MissionChannelSetView) == 19 * sizeof(void*), "channel set view slots");
static_assert(sizeof(MissionMovementView) == 7 * sizeof(void*), "movement view slots");
static_assert(sizeof(MissionLeafSlot4View) == 4 * sizeof(void*), "leaf slot view");
static_assert(sizeof(MissionSelectorListView) == 5 * sizeof(void*), "selector list view slots");
static_assert(sizeof(MissionGroupView) == 3 * sizeof(void*), "group view slots");
static_assert(sizeof(MissionRootView) == 8 * sizeof(void*), "root view slots");

// Views hold native pointers, so their sizes depend on the platform: a unit view of 3 slots takes
// 24 bytes with 8-byte pointers.
constexpr uint64_t kSlot = sizeof(void*);

inline uint64_t ViewBytes(uint8_t uKind) { return kKinds[uKind].uSlots * kSlot; }

inline void SetSlot(uint8_t* pView, uint32_t uSlot, const void* p) { std::memcpy(pView + uSlot * kSlot, &p, kSlot); }
inline const uint8_t* GetSlot(const uint8_t* pView, uint32_t uSlot) {
  const uint8_t* p;
  std::memcpy(&p, pView + uSlot * kSlot, kSlot);
  return p;
}

// One- and two-byte counts are unsigned with the low byte first, so 2C 01 reads as 300. A negative
// four-byte count and a missing value area both give 0.
int64_t ReadCount(const uint8_t* pValue, uint8_t uBytes) {
  if (!pValue) return 0;
  if (uBytes == 1) return pValue[0];
  if (uBytes == 2) return pValue[0] | (pValue[1] << 8);
  const int32_t n = RelReadS32(pValue);
  return n > 0 ? n : 0;
}

// The state of one run over the tree. A null cursor means counting only; nBytes grows in both
// modes, so the size limit applies equally. Failure is kept in walk.bFailed and stops the
// recursion.
struct Pass {
  const ParamTreeImage& img;
  ParamTreeWalk walk;
  uint8_t* pCursor = nullptr;  // build pass
  uint8_t* pEnd = nullptr;
  uint64_t nBytes = 0;

  explicit Pass(const ParamTreeImage& i) : img(i) {}

  bool Fail() {
    walk.bFailed = true;
    return false;
  }
  // Reserves n cleared bytes (counting only in the size pass).
  uint8_t* Carve(uint64_t n) {
    nBytes += n;
    if (nBytes > kMissionMaxViewBytes) {
      Fail();
      return nullptr;
    }
    // Null is the normal result while counting, so callers have to test walk.bFailed rather than
    // the pointer.
    if (!pCursor) return nullptr;
    if (static_cast<uint64_t>(pEnd - pCursor) < n) {
      Fail();
      return nullptr;
    }
    uint8_t* p = pCursor;
    // Clearing makes the slots of absent children read as null.
    std::memset(p, 0, n);
    pCursor += n;
    return p;
  }
  bool Building() const { return pCursor != nullptr; }

  // Fills pView (null in the size pass) for the node of this kind and carves the views below it.
  void Node(uint8_t uKind, uint8_t* pView, const uint8_t* pNode);
};

// Works depth first: the parent carves a child's view, stores its address and only then descends.
// In the counting run the views are null, but the same nodes are visited and the same sizes
// requested. Once Enter has succeeded, failures leave the switch by break, so that Leave still
// runs.
void Pass::Node(uint8_t uKind, uint8_t* pView, const uint8_t* pNode) {
  if (walk.bFailed || !walk.Enter(pNode)) return;
  const KindSpec& k = kKinds[uKind];
  const uint8_t* pValue = img.NodeValue(pNode, k.uMinValue);
  if (pView) SetSlot(pView, 0, pValue);
  const uint8_t* pTable = img.NodeChildren(pNode);
  switch (k.form) {
    case kFormLeaf:
      break;
    case kFormArray: {
      const int64_t nCount = ReadCount(pValue, k.uCountBytes);
      if (nCount <= 0) break;
      const uint64_t nElem = ViewBytes(k.uElement);
      // The count comes from the data, so its product is checked against the limit before anything
      // is reserved. It is formed in 64 bits, where a count below 2^31 times a small view size
      // cannot overflow.
      if (static_cast<uint64_t>(nCount) * nElem > kMissionMaxViewBytes) {
        Fail();
        break;
      }
      // All elements are carved as one run before any descent, so they can be indexed as an array;
      // the views below them follow later in the block.
      uint8_t* pElements = Carve(static_cast<uint64_t>(nCount) * nElem);
      if (walk.bFailed) break;
      if (pView) SetSlot(pView, 1, pElements);
      // Elements past the child table are absent; their views stay cleared.
      const int64_t nTable = img.ChildCount(pTable);
      const int64_t nPresent = nCount < nTable ? nCount : nTable;
      for (int64_t i = 0; i < nPresent && !walk.bFailed; ++i) {
        const uint8_t* pChild = img.ChildNode(pTable, static_cast<int32_t>(i));
        // The descent happens even without memory, as the views below the elements must be counted
        // too.
        if (pChild) Node(k.uElement, pElements ? pElements + i * nElem : nullptr, pChild);
      }
      // Byte 168 of a record, when 0 to 2, puts the record's view in slot 2 to 4 of the list. If
      // several records share a value, the last one wins.
      if (uKind == kSelectorList && pView && pElements) {
        for (int64_t i = 0; i < nCount; ++i) {
          const uint8_t* pRec = GetSlot(pElements + i * nElem, 0);
          if (pRec && pRec[168] < 3) SetSlot(pView, 2 + pRec[168], pElements + i * nElem);
        }
      }
      break;
    }
    case kFormRecord:
      for (uint32_t i = 0; i < k.uParts && !walk.bFailed; ++i) {
        const uint8_t* pChild = img.ChildNode(pTable, static_cast<int32_t>(i));
        // A missing child takes no memory and leaves its slot null; it is not a failure.
        if (!pChild) continue;
        const ChildSpec& c = k.pChildren[i];
        uint8_t* pChildView = Carve(ViewBytes(c.uKind));
        if (walk.bFailed) break;
        if (pView) SetSlot(pView, c.uSlot, pChildView);
        Node(c.uKind, pChildView, pChild);
      }
      break;
    case kFormVariant: {
      // An unknown tag or an absent value area is tolerated: the view keeps its value pointer and
      // gets no payload.
      if (!pValue || pValue[0] >= k.uParts) break;
      const uint8_t uTag = pValue[0];
      const uint8_t* pPayload = img.ChildNode(pTable, 0);
      if (!pPayload) break;
      // The payload gets a one-slot view whatever the tag, and its own children are not followed.
      // If it is shorter than the tag's minimum, the view exists but its pointer is null.
      uint8_t* pPayloadView = Carve(ViewBytes(kLeaf));
      if (walk.bFailed) break;
      if (pView) SetSlot(pView, k.pTagSlots[uTag], pPayloadView);
      if (pPayloadView) SetSlot(pPayloadView, 0, img.NodeValue(pPayload, k.pTagMin[uTag]));
      break;
    }
  }
  walk.Leave();
}

// Each group takes the current places of one cursor into the unit views and
// one into the flag views and moves them on by its counts. A run that does not
// fit in its list gets no link.
void SetGroupLinks(MissionRootView& root) {
  MissionGroupListView* pGroups = root.pGroups;
  if (!pGroups || !pGroups->pGroups) return;
  // These are the same counts that sized the view arrays, so a run that passes the checks below
  // stays inside them.
  const int64_t nGroups = ReadCount(pGroups->pValue, 1);
  const int64_t nUnits = root.pUnits ? ReadCount(root.pUnits->pValue, 2) : 0;
  const int64_t nFlags = root.pFlags ? ReadCount(root.pFlags->pValue, 2) : 0;
  int64_t iUnit = 0, iFlag = 0;
  for (int64_t g = 0; g < nGroups; ++g) {
    MissionGroupView& v = pGroups->pGroups[g];
    // A group without a value area counts as two empty runs and does not move the cursors.
    int64_t nFlagRun = 0, nUnitRun = 0;
    if (v.pValue) {
      nFlagRun = v.pValue[0] | (v.pValue[1] << 8);
      nUnitRun = v.pValue[2] | (v.pValue[3] << 8);
    }
    // With 5 units and runs of 2, 2 and 3, the groups start at 0, 2 and 4; the third would end at
    // 7 and gets no link. An empty run can be linked one past the last unit, so the run length
    // must be checked before the pointer is followed.
    if (root.pUnits && root.pUnits->pUnits && iUnit + nUnitRun <= nUnits) v.pUnits = root.pUnits->pUnits + iUnit;
    if (root.pFlags && root.pFlags->pFlags && iFlag + nFlagRun <= nFlags) v.pFlags = root.pFlags->pFlags + iFlag;
    // Stopping at the end keeps the cursor in range after a run that did not fit.
    iUnit = iUnit + nUnitRun < nUnits ? iUnit + nUnitRun : nUnits;
    iFlag = iFlag + nFlagRun < nFlags ? iFlag + nFlagRun : nFlags;
  }
}

}  // namespace

// The root view is not included, since the caller holds it outside the block. So 0 is a valid
// result, for a root without child views, and -1 means failure.
int64_t MissionTreeSize(const ParamTreeImage& img) {
  const uint8_t* pRoot = img.Root();
  if (!pRoot) return -1;
  Pass pass(img);
  pass.Node(kRoot, nullptr, pRoot);
  return pass.walk.bFailed ? -1 : static_cast<int64_t>(pass.nBytes);
}

// The block must have at least the size MissionTreeSize returned for the same image. root is
// cleared first and written only after the whole run succeeded, so a failure leaves it all null.
bool MissionTreeBuild(const ParamTreeImage& img, MissionRootView& root, void* pBlock, uint64_t uBlockSize) {
  std::memset(&root, 0, sizeof(root));
  const uint8_t* pRoot = img.Root();
  if (!pRoot) return false;
  Pass pass(img);
  // A zero-size block still needs a cursor so that the pass builds.
  uint8_t aEmpty[16];
  pass.pCursor = pBlock ? static_cast<uint8_t*>(pBlock) : aEmpty;
  // With no block the end equals the cursor, so any request for memory fails instead of writing to
  // aEmpty.
  pass.pEnd = pBlock ? pass.pCursor + uBlockSize : aEmpty;
  uint8_t aRoot[sizeof(MissionRootView)] = {};
  pass.Node(kRoot, aRoot, pRoot);
  if (pass.walk.bFailed) return false;
  std::memcpy(&root, aRoot, sizeof(root));
  root.pSpare = nullptr;
  // Needs the finished lists in root, so it comes after the copy.
  SetGroupLinks(root);
  return true;
}

COrv7MissionDataTree::COrv7MissionDataTree() : m_pBlock(nullptr), m_uBlockSize(0) { std::memset(&m_root, 0, sizeof(m_root)); }

COrv7MissionDataTree::~COrv7MissionDataTree() { Unload(); }

// Can be called repeatedly, as the pointer is nulled after the block is freed. Views obtained
// earlier are invalid afterwards.
void COrv7MissionDataTree::Unload() {
  if (m_pBlock) GetProgramHeap().Free(m_pBlock);
  m_pBlock = nullptr;
  m_uBlockSize = 0;
  std::memset(&m_root, 0, sizeof(m_root));
  m_image = ParamTreeImage();
}

bool COrv7MissionDataTree::LoadFromPackage(const CDplPackage* pPackage) {
  if (!pPackage) return false;
  const void* pItem = pPackage->GetItemData(kDataItem);
  const uint32_t uSize = pPackage->GetItemSize(kDataItem);
  // When the item is missing or empty, the tree loaded before stays in place; LoadFromItem drops
  // it before trying the new one.
  return pItem && uSize ? LoadFromItem(pItem, uSize) : false;
}

bool COrv7MissionDataTree::LoadFromItem(const void* pItem, uint32_t uSize) {
  Unload();
  m_image.Attach(pItem, uSize);
  setTreeBase(pItem, uSize);
  const int64_t nSize = MissionTreeSize(m_image);
  if (nSize < 0) {
    m_image = ParamTreeImage();
    return false;
  }
  // Size 0 needs no block, and the build accepts the null pointer.
  if (nSize > 0) {
    m_pBlock = GetProgramHeap().Alloc(static_cast<size_t>(nSize));
    if (!m_pBlock) {
      m_image = ParamTreeImage();
      return false;
    }
  }
  m_uBlockSize = static_cast<uint32_t>(nSize);
  if (!MissionTreeBuild(m_image, m_root, m_pBlock, m_uBlockSize)) {
    // Frees the block and resets the image, so a failed load leaves an empty tree.
    Unload();
    return false;
  }
  return true;
}

uint32_t COrv7MissionDataTree::GetGroupCount() const {
  return m_root.pGroups ? static_cast<uint32_t>(ReadCount(m_root.pGroups->pValue, 1)) : 0;
}

const MissionGroupView* COrv7MissionDataTree::GetGroup(uint32_t i) const {
  // The count is 0 without a group list, so the index test also guards the pointer access after
  // it. A returned view may still have a null value pointer, if the tree lacked that child.
  return i < GetGroupCount() && m_root.pGroups->pGroups ? &m_root.pGroups->pGroups[i] : nullptr;
}

uint32_t COrv7MissionDataTree::GetPhaseCount() const {
  return m_root.pPhases ? static_cast<uint32_t>(ReadCount(m_root.pPhases->pValue, 1)) : 0;
}

const MissionPhaseView* COrv7MissionDataTree::GetPhase(uint32_t i) const {
  // Relies on the same order of tests as GetGroup.
  return i < GetPhaseCount() && m_root.pPhases->pPhases ? &m_root.pPhases->pPhases[i] : nullptr;
}

}  // namespace ORV
