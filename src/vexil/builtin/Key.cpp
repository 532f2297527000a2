#include "vexil/builtin/Key.h"

#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/builtin/Listeners.h"

namespace vexil::as20 {

void Key::Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent) {
  if (pPlayer && pPlayer->m_pState) BroadcastToListeners(pContext, pPlayer->m_pState->keyListeners, pEvent);
}

}  // namespace vexil::as20
