#include "effector/Worker.h"

#include "effector/EffectLibrary.h"

#include "engine/vgpu/SortPoint.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace Effector {

namespace {

STranslucentSource g_source;

template <class F>
void ForEachTranslucent(F&& f) {
  if (!g_source.pfnCount || !g_source.pfnItem) return;
  const int32_t n = g_source.pfnCount();
  for (int32_t i = 0; i < n; ++i)
    if (CSortPoint* p = g_source.pfnItem(i)) f(*p);
}

}  // namespace

CWorker::CWorker() : m_apStorage{}, m_table(m_apStorage, kOrderingSlots) {}

CWorker& CWorker::GetInstance() {
  static CWorker s_worker;
  return s_worker;
}

void CWorker::SetTranslucentSource(const STranslucentSource& source) { g_source = source; }

COrderingTable& CWorker::GetOrderingTable() {
  COrderingTable* p = CLibrary::GetOrderingTable();
  return p ? *p : m_table;
}

void CWorker::BeginFrame() { GetOrderingTable().Clear(); }

void CWorker::SortStep() {
  WaitClipTasks();
  SortFrame();
  WalkOrderingTable();
}

void CWorker::SubmitStep() { SubmitAll(); }
void CWorker::DrawLayer1() { DrawLayer(1, 0); }
void CWorker::DrawLayer1Second() { DrawLayer(1, 1); }

void CWorker::WaitClipTasks() {
  ForEachTranslucent([](CSortPoint& p) { p.Draw(); });
}

void CWorker::SortFrame() {
  COrderingTable& table = GetOrderingTable();
  ForEachTranslucent([&](CSortPoint& p) {
    if (p.IsEnabled()) table.Add(0, &p);
  });
  table.Sort();
}

void CWorker::WalkOrderingTable() {
  const COrderingTable& table = GetOrderingTable();
  for (int32_t i = 0; i < table.GetCount(0); ++i) table.Get(0, i)->PrepareConstants();
}

void CWorker::SubmitAll() {
  const COrderingTable& table = GetOrderingTable();
  for (int32_t i = 0; i < table.GetCount(0); ++i) table.Get(0, i)->Submit();
}

void CWorker::DrawLayer(uint32_t nLayer, uint32_t nVariant) {
  m_nLayerSetting = static_cast<int32_t>(nVariant);
  if (CCommonParameter* pCommon = CLibrary::GetCommonParameter()) pCommon->QueueLayerConstants(nLayer, nVariant);
  if (VirtualGPU::CLayeredDrawCallBackX360* p = VirtualGPU::GetLayeredDrawCallBack())
    p->DrawLayer(nLayer, 1, 0.0f, nVariant);
}

}  // namespace Effector
