#include "vexil/builtin/Mouse.h"

#include "vexil/PlayerState.h"
#include "vexil/System.h"
#include "vexil/builtin/Listeners.h"

namespace vexil::as20 {

void Mouse::Broadcast(InterpreterContext* pContext, Player* pPlayer, const char* pEvent) {
  if (pPlayer && pPlayer->m_pState) BroadcastToListeners(pContext, pPlayer->m_pState->mouseListeners, pEvent);
}

}  // namespace vexil::as20
