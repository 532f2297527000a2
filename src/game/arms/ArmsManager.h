// The process-wide arms manager as the game resource releaser calls it. The game framework
// creates it; until then none exists.
#pragma once

namespace ORV {

class COrv7ObjBase;

class COrv7ArmsManager {
public:
  // Null while no arms manager exists.
  static COrv7ArmsManager* GetInstance() { return s_pInstance; }
  // Marks as finished every weapon owned by or aimed at the object (no weapon exists yet).
  void OnObjectRemoved(COrv7ObjBase* /*pObj*/) {}

  static inline COrv7ArmsManager* s_pInstance = nullptr;
};

}  // namespace ORV
