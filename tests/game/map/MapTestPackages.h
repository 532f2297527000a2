// Map packages built in memory and held as loaded in the mission resource group, with DPL list
// numbers registered for the packages asked for by number.
#pragma once
#include <cstring>
#include <list>
#include <vector>

#include "MemoryFolderFile.h"
#include "file/dpl/DplList.h"
#include "file/dpl/DplWriter.h"
#include "file/resource/ResourceDpl.h"
#include "file/resource/ResourceManager.h"

namespace maptest {

inline ORV::DplBuildItem Data(std::vector<uint8_t> bytes) {
  ORV::DplBuildItem item;
  item.data = std::move(bytes);
  return item;
}
inline ORV::DplBuildItem Package(std::vector<ORV::DplBuildItem> children = {}) {
  ORV::DplBuildItem item;
  item.bPackage = true;
  item.children = std::move(children);
  return item;
}
// A texture slot package: the pack and its data, a byte each.
inline ORV::DplBuildItem Slot(uint8_t uTag) { return Package({Data({uTag}), Data({uTag})}); }

inline ORV::COrv7ResourceManager* MissionGroup() {
  ORV::COrv7ResourceManager& root = ORV::COrv7ResourceManager::GetRoot();
  root.MakeGroup("Mission");
  return ORV::COrv7ResourceManager::GetMissionResourceGroup();
}

// Adds a loaded package of the tree under the key to the group.
inline void AddPackageTo(ORV::COrv7ResourceManager* pGroup, ORV::ResourceKey uKey, const ORV::DplBuildItem& root) {
  ORV::DplBuiltPackage built;
  ORV::BuildDplPackage(root, built);
  auto* r = new ORV::COrv7ResourceDpl();
  r->SetKey(uKey);
  ASSERT_TRUE(r->SetupMemory(&built.header, built.blocks.data()));
  ASSERT_EQ(r->GetPackage()->Feed(built.stream.data(), static_cast<uint32_t>(built.stream.size())), 0);
  r->SetLoaded(true);
  ASSERT_EQ(pGroup->AddResource(r), uKey);
}

// Adds a loaded package of the tree under the key to the mission group.
inline void AddPackage(ORV::ResourceKey uKey, const ORV::DplBuildItem& root) { AddPackageTo(MissionGroup(), uKey, root); }

// Registers DPL ids under list numbers.
inline void RegisterListNumber(uint32_t uNumber, uint32_t uId) {
  static CMemoryFolderFile s_file;
  static std::list<std::vector<uint8_t>> s_entries;  // the list keeps pointers to them
  ORV::DplPackageDescriptor d{};
  d.header.uRevision = 1;
  d.uId = uId;
  d.uNumber = uNumber;
  std::vector<uint8_t>& v = s_entries.emplace_back(sizeof(d));
  std::memcpy(v.data(), &d, sizeof(d));
  ORV::GetDplList().InsertEntry(&s_file, v.data());
}

inline void ClearAll() {
  ORV::COrv7ResourceManager::GetRoot().ClearGroup(false);
  ORV::GetDplList().ClearEntries();
}

}  // namespace maptest
