#include <vector>

#include "vexil/Memory.h"
#include "vexil/Object.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

namespace {
// Mode 0 subtracts the counts objects hold on one another, mode 1 restores them from the objects
// held from outside (gathering what they reach), mode 2 drops references without releasing.
class CycleVisitor final : public RefVisitor {
public:
  int m_nMode = 0;
  bool m_bChanged = false;
  std::vector<RefCountingBase*>* m_pCandidates = nullptr;

  void Visit(RefCountingBase* p) override { Strong(p); }
  void VisitStrong(RefCountingBase** pp) override {
    if (!*pp) return;
    if (m_nMode == 2) *pp = nullptr;
    else Strong(*pp);
    m_bChanged = true;
  }
  void VisitWeak(RefCountingBase** pp) override {
    RefCountingBase* p = *pp;
    if (!p) return;
    m_bChanged = true;
    if (m_nMode == 0) {
      --p->m_nWeak;
    } else if (m_nMode == 1) {
      if (int64_t(p->m_nStrong) + p->m_nWeak == 0) m_pCandidates->push_back(p);
      ++p->m_nWeak;
    } else {
      *pp = nullptr;
    }
  }
  void VisitValue(Value& v) override {
    if (!v.IsCounted() || !v.u.pObject) return;
    if (m_nMode == 2) {
      v.Forget();
      m_bChanged = true;
    } else {
      Strong(v.u.pObject);
    }
  }

private:
  void Strong(RefCountingBase* p) {
    m_bChanged = true;
    if (m_nMode == 0) {
      if (p->m_nStrong-- == 1) --p->m_nWeak;
    } else if (m_nMode == 1) {
      if (int64_t(p->m_nStrong) + p->m_nWeak == 0) m_pCandidates->push_back(p);
      if (p->m_nStrong == 0) ++p->m_nWeak;
      ++p->m_nStrong;
    }
  }
};
}  // namespace

size_t CollectCycles(InterpreterContext* pContext) {
  // Objects waiting for their ends are done first: the walk sees only settled counts.
  RunAllWaitingEnds();
  MemoryContext* pMemory = pContext->Memory();
  CycleVisitor v;
  // Each pass walks the pools' chunks once, in address order.
  v.m_nMode = 0;
  VisitLiveObjects(pMemory, v);

  // What is still counted after the subtraction is held from outside.
  std::vector<RefCountingBase*> work;
  CollectReferencedObjects(pMemory, work);
  v.m_pCandidates = &work;
  v.m_nMode = 1;
  // Everything reached from a held object is held too: restore its counts and go on from it.
  for (size_t i = 0; i < work.size(); ++i) work[i]->VisitReferences(v);

  // What is left at zero only cycles kept: drop its references without releasing them (while it
  // is found), then free it once none of it is linked any more.
  std::vector<RefCountingBase*> garbage;
  v.m_nMode = 2;
  CollectUnreferencedObjects(pMemory, garbage, &v);
  for (RefCountingBase* p : garbage) p->Free();
  return garbage.size();
}

}  // namespace vexil
