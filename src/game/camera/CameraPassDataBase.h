// The camera-pass database as the assign tables use it.
#pragma once
#include <cstdint>

namespace ORV {

class COrv7CameraPassDataBase {
public:
  // The database the Init worker creates; null until then.
  static COrv7CameraPassDataBase* GetInstance();
  // Index of the entry of the first (second) keyed table whose first word is the hash; -1 when
  // none or the table is not loaded.
  int32_t FindInFirstTable(uint32_t uHash) const;
  int32_t FindInSecondTable(uint32_t uHash) const;
};

}  // namespace ORV
