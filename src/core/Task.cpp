#include "core/Task.h"

#include "win32/sync.h"

CX360Task::CX360Task() : m_hDone(CreateEventA(nullptr, TRUE, TRUE, nullptr)) {}

CX360Task::~CX360Task() {
  if (m_hDone) CloseHandle(m_hDone);
}

bool CX360Task::Wait() {
  WaitForSingleObject(m_hDone, INFINITE);
  return true;
}

void CX360Task::Signal() { SetEvent(m_hDone); }

void CX360Task::Reset() { ResetEvent(m_hDone); }

int32_t WaitTask(CX360Task* pTask) {
  pTask->Wait();
  return 0;
}

CTaskProcWrapper::CTaskProcWrapper(TaskProc pfnProc, void* pUser) : m_pfnProc(pfnProc), m_pUser(pUser) {}

void CTaskProcWrapper::RunItem(int32_t) {}

void CTaskProcWrapper::Run() { m_pfnProc(m_pUser); }

void CTaskFenceOnXenon::RunItem(int32_t) {}

void CTaskFenceOnXenon::Run() {}

void RunTaskInPlace(CX360Task* pTask) { pTask->Run(); }

void RunCallbackAsTask(TaskProc pfnProc, void* pUser) {
  CTaskProcWrapper* pTask = new CTaskProcWrapper(pfnProc, pUser);
  pTask->Run();
  delete pTask;
}

void ExitHook() {}
void ModeHookBegin() {}
void ModeHookEnd() {}
