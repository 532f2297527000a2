// A ground object placed from the mission's map data: it takes its placement pose and its
// object information when it becomes active. The placed-object package makes them.
#pragma once
#include <cstddef>
#include <cstdint>

#include "game/object/ObjGround.h"

class CDplPackage;

namespace ORV {

class CKeyedTableText;

class COrv7ObjMapobj : public COrv7ObjGround {
public:
  static constexpr uint32_t kDelayedActivation = 0x10000000u;

  COrv7ObjMapobj();
  ~COrv7ObjMapobj() override;
  // With delayed activation: one hit point until the object information decides.
  void BindComponents() override;
  void Activate() override;

  zylib::CZyLocator m_placement;
};

// The placed-object package's list (item 2): a 32-bit record count and a 32-bit flag word (bit
// 0: the long record form), then the records from byte 8. A record: model id, type key (32-bit
// each), position x, y, z (floats), a word, the yaw in degrees (float), a word, and in the long
// form a name key. Records that do not lie wholly inside the item are not read.
struct SPlacedObjectList {
  static constexpr size_t kHeader = 8;
  static constexpr size_t kShortRecord = 32;
  static constexpr size_t kLongRecord = 36;
  static constexpr uint32_t kLongForm = 0x1;

  struct Record {
    uint32_t uModelId;
    uint32_t uTypeKey;
    float afPosition[3];
    int32_t nWord;
    float fYawDegrees;
    int32_t nWord2;
    uint32_t uNameKey;  // 0 in the short form
  };

  // False for a null item or one shorter than the header.
  bool Attach(const void* pItem, size_t uSize);
  uint32_t GetCount() const { return m_uCount; }
  bool IsLongForm() const { return m_bLong; }
  // Record i (below GetCount()).
  Record GetRecord(uint32_t i) const;

  const uint8_t* m_pItem = nullptr;
  uint32_t m_uCount = 0;
  bool m_bLong = false;
};

// Makes a map object for every record of the list and registers it in the current object
// manager: category 11, side 0, option word 0, the record's name key, the yaw and position, model
// mode 1, attribute flags 0x10000300, draw class 0, a script control component in gunner-seat
// missions, Setup when bSetup. pTypeKeys maps a record's type key to an object-information key
// (null: no mapping). Each object's actor comes from pModels (BuildMapObjActor; null: none).
// Returns the number of objects made.
int32_t CreatePlacedObjects(const void* pItem, size_t uSize, const CKeyedTableText* pTypeKeys, bool bSetup,
                            CDplPackage* pModels = nullptr);

}  // namespace ORV
