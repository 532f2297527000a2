// The mission data tree: the parameter tree a mission's data package carries
// (item 3), and the views built over it. Views are records of pointers into the
// tree (value areas) and into the one view block; a null pointer marks an
// absent part. Every view pointer the loader sets lies inside its block, and
// every value pointer lies inside the tree with at least the bytes of the
// fields named next to it; other value fields are read by their consumers, who
// can ask COrv7MissionDataTree::ValueBytes how much of an area lies in the tree.
// The mission subsystem's COrv7MissionData owns one of these for the loaded
// mission and answers the game's queries through it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "file/param/ParamTree.h"

class CDplPackage;

namespace ORV {

struct MissionLeafView {
  const uint8_t* pValue;
};
// A leaf view in a slot of four pointers (movement set-up child 2); only the first is used.
struct MissionLeafSlot4View {
  const uint8_t* pValue;
  void* apUnused[3];
};
struct MissionLeafListView {  // 8-bit count
  const uint8_t* pValue;
  MissionLeafView* pElements;
};
// Command of an order: variant, tags 0-12. Tag 5 payload holds >= 5 bytes, tag 12 >= 10.
struct MissionCommandView {
  const uint8_t* pValue;
  MissionLeafView* apPayload[13];
};
struct MissionOrderView {  // value: 8-bit command count
  const uint8_t* pValue;
  MissionCommandView* pCommands;
};
struct MissionOrderListView {  // 8-bit count
  const uint8_t* pValue;
  MissionOrderView* pOrders;
};
struct MissionMoveVariantView {  // tags 0-2
  const uint8_t* pValue;
  MissionLeafView* apPayload[3];
};
struct MissionKeyView {  // a key's value, then child 0: a list of leaves
  const uint8_t* pValue;
  MissionLeafListView* pList;
};
struct MissionKeyListView {  // 32-bit signed count
  const uint8_t* pValue;
  MissionKeyView* pKeys;
};
struct MissionChannelSetView {
  const uint8_t* pValue;
  MissionKeyListView* apKeyLists[18];
};
struct MissionMovementView {
  const uint8_t* pValue;
  MissionMoveVariantView* pVariant;   // child 0
  MissionChannelSetView* pChannels;   // child 1
  MissionLeafSlot4View* pLeaf2;       // child 2
  MissionLeafView* apLeaves[3];       // children 3-5
};
struct MissionMemberView {
  const uint8_t* pValue;
  MissionOrderListView* pOrders;      // child 1
  MissionMovementView* pMovement;     // child 0
};
struct MissionMemberListView {  // 8-bit count
  const uint8_t* pValue;
  MissionMemberView* pMembers;
};
struct MissionUnitView {  // value >= 88 bytes (bytes 84 and 87 read)
  const uint8_t* pValue;
  MissionOrderListView* pOrders;      // child 0
  MissionMemberListView* pMembers;    // child 1
};
struct MissionUnitListView {  // 16-bit count
  const uint8_t* pValue;
  MissionUnitView* pUnits;
};
// Rule variant, tags 0-11: tags 0-5 use slots 0-5, tag 6 slot 7, tags 7-11 slots 10-14.
// Payload bytes by tag: 0 (action) 11, 1: 8, 2: 5, 3: 2, 4: 6, 5: 46, 7: 1, 8: 6, 9: 9, 10: 5,
// 11: 9; a shorter payload is left null.
struct MissionRuleVariantView {
  const uint8_t* pValue;
  MissionLeafView* apPayload[15];
};
struct MissionRuleView {  // value: 8-bit variant count
  const uint8_t* pValue;
  MissionRuleVariantView* pVariants;
};
struct MissionRuleListView {  // 8-bit count
  const uint8_t* pValue;
  MissionRuleView* pRules;
};
struct MissionFlagView {  // value >= 7 bytes (group index at 6)
  const uint8_t* pValue;
  MissionRuleListView* pRules;
};
struct MissionFlagListView {  // 16-bit count
  const uint8_t* pValue;
  MissionFlagView* pFlags;
};
// Group record (value >= 6 bytes: flag count at 0, unit count at 2, kind at 5) with the links
// to the first unit and flag views of its runs.
struct MissionGroupView {
  const uint8_t* pValue;
  MissionUnitView* pUnits;
  MissionFlagView* pFlags;
};
struct MissionGroupListView {  // 8-bit count
  const uint8_t* pValue;
  MissionGroupView* pGroups;
};
// Phase: tags 0-3, payload pointers in the tag order 0, 1, 3, 2. Payload sizes: tag 0 >= 53,
// tag 1 >= 4, tag 3 >= 6 bytes.
struct MissionPhaseView {
  const uint8_t* pValue;
  MissionLeafView* apPayload[4];
};
struct MissionPhaseListView {  // 8-bit count
  const uint8_t* pValue;
  MissionPhaseView* pPhases;
};
// Selector records (value >= 169 bytes, selector at 168) and the last record of each selector 0-2.
struct MissionSelectorListView {
  const uint8_t* pValue;
  MissionLeafView* pElements;
  MissionLeafView* apLast[3];
};
struct MissionPlainListView {  // 8-bit count
  const uint8_t* pValue;
  MissionLeafView* pElements;
};
// The root: the mission header record (>= 542 bytes), the six lists and a spare pointer.
struct MissionRootView {
  const uint8_t* pValue;
  MissionGroupListView* pGroups;
  MissionUnitListView* pUnits;
  MissionFlagListView* pFlags;
  MissionPhaseListView* pPhases;
  MissionSelectorListView* pSelectors;
  MissionPlainListView* pPlain;
  void* pSpare;
};

// Size and build passes of the mission tree over a tree image (exposed for tests and tools).
// The size pass returns the bytes of all views below the root view, or -1 for a bad tree (a
// cycle, nesting or visits beyond the walk's caps, or views beyond kMaxViewBytes).
constexpr uint64_t kMissionMaxViewBytes = 64u << 20;
int64_t MissionTreeSize(const ParamTreeImage& img);
// Fills the root view and carves the views below it from pBlock (uBlockSize bytes); then sets the
// selector and group links. False when the tree is bad or the block too small.
bool MissionTreeBuild(const ParamTreeImage& img, MissionRootView& root, void* pBlock, uint64_t uBlockSize);

class COrv7MissionDataTree {
public:
  static constexpr uint32_t kDataItem = 3;

  COrv7MissionDataTree();
  ~COrv7MissionDataTree();
  COrv7MissionDataTree(const COrv7MissionDataTree&) = delete;
  COrv7MissionDataTree& operator=(const COrv7MissionDataTree&) = delete;

  // Builds the views over data item 3 of a loaded mission package.
  bool LoadFromPackage(const CDplPackage* pPackage);
  // Builds the views over a tree image of uSize bytes, read in place (it must outlive the views).
  bool LoadFromItem(const void* pItem, uint32_t uSize);
  void Unload();
  bool IsLoaded() const { return m_root.pValue != nullptr || m_pBlock != nullptr; }

  const MissionRootView& GetRoot() const { return m_root; }
  const uint8_t* GetHeader() const { return m_root.pValue; }
  uint32_t GetGroupCount() const;
  const MissionGroupView* GetGroup(uint32_t i) const;
  const MissionUnitListView* GetUnitList() const { return m_root.pUnits; }
  const MissionFlagListView* GetFlagList() const { return m_root.pFlags; }
  uint32_t GetPhaseCount() const;
  const MissionPhaseView* GetPhase(uint32_t i) const;
  const MissionSelectorListView* GetSelectorList() const { return m_root.pSelectors; }
  const MissionPlainListView* GetPlainList() const { return m_root.pPlain; }
  // Bytes of the tree from p on (0 when p is not inside it).
  size_t ValueBytes(const void* p) const { return m_image.BytesAfter(p); }
  uint32_t GetViewBytes() const { return m_uBlockSize; }

private:
  MissionRootView m_root;
  void* m_pBlock;
  uint32_t m_uBlockSize;
  ParamTreeImage m_image;
};

}  // namespace ORV
