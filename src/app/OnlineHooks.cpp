#include "app/EngineHooks.h"
#include "online/NetGame.h"
#include "ui/MessageWindow.h"

namespace {
void ShowMessage(int32_t nId, bool bHigh) { COrv7MessageWindow::GetInstance().ShowPriority(nId, bHigh); }
bool HoldsMessage(int32_t nId) { return COrv7MessageWindow::GetInstance().GetMessageId() == nId; }
bool MessageClosed(int32_t nId) {
  COrv7MessageWindow& w = COrv7MessageWindow::GetInstance();
  return w.GetMessageId() == nId && w.GetResult(nId) > 0;
}
}  // namespace

void InstallOnlineHooks() {
  SNetGameCalls calls;
  calls.pfnShowMessage = ShowMessage;
  calls.pfnHoldsMessage = HoldsMessage;
  calls.pfnMessageClosed = MessageClosed;
  SetNetGameCalls(calls);
}
