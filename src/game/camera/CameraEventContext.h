// What the current camera event is about, as the views read it: the target of an impact or
// focus shot, the object a map-point shot looks at, the running sequence and the online result.
// Only the fields the views built so far read are here.
#pragma once
#include <cstdint>

#include "game/object/ObjHandle.h"

namespace ORV {

struct CameraEventContext {
  // target := the object (none for null or an object outside the object manager), its flags.
  void SetTarget(const COrv7ObjBase* pObj, bool bFirst, bool bSecond, bool bThird) {
    target.Set(pObj);
    targetFlags[0] = bFirst ? 1 : 0;
    targetFlags[1] = bSecond ? 1 : 0;
    targetFlags[2] = bThird ? 1 : 0;
  }
  void SetSequenceKind(int32_t n) { sequenceKind = n; }
  void SetLookObject(COrv7ObjBase* pObj) { lookObject.Set(pObj); }

  COrv7ObjHandle target;
  int32_t passLabel = 0;
  uint8_t targetFlags[3] = {};
  COrv7ObjHandle lookObject;
  int32_t sequenceKind = -1;
  int32_t resultPass = -1;  // the online result pass, -1 none
  COrv7ObjHandle onlineKillObject;
  int32_t anCamera25Request[2] = {};  // request word, flag word
};

// The focus state of the focus shots: its target, pass label and shot index.
struct CameraFocusState {
  COrv7ObjHandle target;
  int32_t passLabel = 0;
  int32_t nState = 0;  // 2 focusing
  float fTimeLimit = 0.0f;
  uint8_t bWait = 0;
  int32_t nEventId = 0;
  int32_t nShotIndex = 0;
  int32_t nFirstPass = -1;
};

}  // namespace ORV
