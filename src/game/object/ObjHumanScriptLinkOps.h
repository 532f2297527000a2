// The soldier's way to its script link, which lives in the script layer: the script layer
// installs these operations; without them a soldier gets no link and its script hooks do nothing.
#pragma once
#include <cstdint>

class COrv7HumanScriptLink;
class COrv7ScriptNode;

namespace ORV {

class COrv7ObjHuman;
class MotionSet;

struct SOrv7HumanScriptLinkOps {
  // A link on the Lua thread of the soldier's motion-script type (null when none can be made).
  COrv7HumanScriptLink* (*pfnCreate)(COrv7ObjHuman* pSoldier, int32_t nMotionScriptType);
  // Stops the soldier's script tasks and deletes the link.
  void (*pfnDestroy)(COrv7ObjHuman* pSoldier, COrv7HumanScriptLink* pLink);
  void (*pfnDispatch)(COrv7HumanScriptLink* pLink, int32_t nCode);
  // Changes to the named table of the thread's environment.
  void (*pfnEnterState)(COrv7HumanScriptLink* pLink, const char* pszName);
  void (*pfnCallState)(COrv7HumanScriptLink* pLink, const char* pszName);
  bool (*pfnIsLatentRunning)(const COrv7HumanScriptLink* pLink);
  // The game script's side: stops the soldier's tasks not bound to a script state; starts the
  // script function of a node for the soldier (its task id, -1 for none).
  void (*pfnStopUnboundTasks)(COrv7ObjHuman* pSoldier);
  int32_t (*pfnRunNodeScript)(COrv7ObjHuman* pSoldier, const COrv7ScriptNode* pNode);
  // The motion table of the game script's resources, prepared once per mission start; null
  // without a game script or table.
  MotionSet* (*pfnMotionTable)();
};

// Null clears them; the operations must outlive every link made through them.
void SetHumanScriptLinkOps(const SOrv7HumanScriptLinkOps* pOps);
const SOrv7HumanScriptLinkOps* GetHumanScriptLinkOps();

}  // namespace ORV
