// A cinema's packages: the single-file layout (one "%s_S01" package) or the segmented layout
// (a header package per segment and up to six part packages); locating a segment's packages,
// releasing those playback has left behind, and the sequencer configuration of the game.
#pragma once
#include <cstdint>

#include "engine/cinematics/Sequencer.h"
#include "file/resource/Resource.h"

class CDplPackage;

class IOrv7CinemaSequencerConfig : public QX::FW::IngameCinematics::Sequencer::Config {
 public:
  ~IOrv7CinemaSequencerConfig() override = default;
  bool CheckCutFormat(uint8_t, uint8_t, uint8_t uFormat) override { return uFormat == 2; }
  bool CheckSceneFormat(uint8_t, uint8_t, uint8_t uFormat) override { return uFormat == 2; }
  bool IsTrackDisabled(uint32_t) override { return false; }
};

class COrv7CinemaSegmentFileManager {
 public:
  static constexpr int32_t kSegments = 6;
  static constexpr int32_t kParts = 6;
  static constexpr uint32_t kNameSize = 128;
  static constexpr uint32_t kSlotGroup0 = 148;
  static constexpr uint32_t kSlotGroup1 = 149;
  static constexpr uint32_t kFirstPartGroup = 88;
  static constexpr uint32_t kLastPartGroup = 108;

  struct SPart {
    ORV::ResourceKey uGroupKey;
    ORV::COrv7ResourceManager* pGroup;
    uint32_t uEngineGroup;
    ORV::ResourceKey uPackageKey;
  };
  struct SEntry {
    ORV::ResourceKey uHeaderGroupKey;
    ORV::COrv7ResourceManager* pHeaderGroup;
    ORV::ResourceKey uHeaderPackageKey;
    SPart aParts[kParts];
  };

  COrv7CinemaSegmentFileManager();
  virtual ~COrv7CinemaSegmentFileManager() = default;

  // The engine resource group of part p (from 1) of segment s (from 1), 0 for none.
  static uint32_t GetPartEngineGroup(int32_t nSegment, int32_t nPart);

  bool Setup(const char* pszCinemaName, ORV::COrv7ResourceManager* pGroup);
  bool LocateSegment(int32_t nSegment);
  void ReleaseParts(int32_t nSegment);
  // 0-based segment index.
  CDplPackage* GetContentList(int32_t nIndex) const;
  CDplPackage* GetPartList(int32_t nIndex, const void** ppData, uint64_t* puSize) const;
  CDplPackage* FindPackage(ORV::ResourceKey uKey) const;
  // Null unless the package is loaded and holds the item.
  CDplPackage* GetPackageItem(ORV::ResourceKey uKey, uint32_t uIndex) const;
  const void* GetPackageItemData(ORV::ResourceKey uKey, uint32_t uIndex, uint64_t* puSize) const;
  // Whether the package under the key is loaded; -1 when it failed or is missing.
  int32_t GetPackageState(ORV::ResourceKey uKey) const;
  void ReleaseEngineGroups(bool bKeepSegmentGroups, int32_t nUnlink);

  bool IsSingleFile() const { return m_bSingleFile != 0; }
  uint32_t GetPackageHash() const { return m_uPackageHash; }
  const char* GetPackageName() const { return m_szPackageName; }
  const SEntry& GetEntry(int32_t nSegment) const { return m_aEntries[nSegment - 1]; }
  ORV::COrv7ResourceManager* GetGroup() const { return m_pGroup; }

 private:
  uint32_t m_uPackageHash = 0;
  char m_szPackageName[kNameSize] = {};
  SEntry m_aEntries[kSegments];
  ORV::COrv7ResourceManager* m_pGroup = nullptr;
  int32_t m_bSingleFile = 0;
};
