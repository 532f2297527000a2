// Input: a play kind byte, a selection byte (0 aircraft types, 1 sequence, else a category mask
// from the next word) and the rest as a loading-image table. The table is read whole, then a
// loading screen of kind 4 (no packages requested) selects images from it, runs its loader and
// closer and steps through its images. Nothing may be read past the table and the slots must
// hold entries of the table.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "save/Property.h"
#include "ui/UICtrlLoading.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {

COrv7UIManager& Ui() {
  static COrv7UIManager* p = new COrv7UIManager();
  return *p;
}

double g_dNow = 0.0;
double Clock() { return g_dNow; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 6) return 0;
  const int32_t nKind = pData[0] % 4;
  const uint8_t bSelect = pData[1];
  uint32_t uMask;
  std::memcpy(&uMask, pData + 2, 4);
  // The table in its own buffer, so reads past it are seen.
  std::vector<uint8_t> table(pData + 6, pData + nSize);

  COrv7LoadingImageTable t;
  if (t.Attach(table.data(), static_cast<uint32_t>(table.size()))) {
    if (8 + uint64_t{t.GetCount()} * 12 > table.size()) std::abort();
    COrv7LoadingImageTable::SEntry e;
    for (uint32_t i = 0; i < t.GetCount(); ++i)
      if (!t.Get(i, &e)) std::abort();
    if (t.Get(t.GetCount(), &e)) std::abort();
  }

  COrv7UIMemory::Initialize();
  COrv7UIMemory::Reset();
  COrv7UIManager& ui = Ui();
  ui.Initialize(1);
  COrv7UICtrlLoading::SetClock(Clock);
  COrv7Property& property = COrv7Property::GetInstance();
  const int32_t nSaved = property.m_nSequenceMode;
  property.m_nSequenceMode = nKind;
  COrv7UICtrlLoading* pLoading = ui.GetLoadingCtrl();
  if (pLoading) {
    pLoading->SetImageTable(table.data(), static_cast<uint32_t>(table.size()));
    const int32_t nParameter = bSelect == 0 ? COrv7UICtrlLoading::kAircraftSelect
                               : bSelect == 1 ? COrv7UICtrlLoading::kSequence
                                              : static_cast<int32_t>(uMask);
    for (int32_t nScreen = 0; nScreen < 2; ++nScreen) {
      pLoading->Start(4, nParameter);
      for (int32_t f = 0; f < 8; ++f) {
        g_dNow += 1.0 / 60.0;
        pLoading->Update();
      }
      for (int32_t s = 0; s < COrv7UICtrlLoading::kSlots; ++s) {
        const int32_t n = pLoading->GetSlot(s).nImage;
        if (n >= 0 && static_cast<uint32_t>(n) >= t.GetCount()) std::abort();
      }
      SUIMovieValue answer;
      for (int32_t k = 0; k < 5; ++k) {
        pLoading->OnMovieMessage(nullptr, 1150, &answer, 0, nullptr);
        pLoading->OnMovieMessage(nullptr, 1151, &answer, 0, nullptr);
      }
      pLoading->Finish();
      for (int32_t f = 0; f < 4; ++f) pLoading->Update();
      if (pLoading->GetKind() != 0) std::abort();
    }
  }
  property.m_nSequenceMode = nSaved;
  COrv7UICtrlLoading::ResetSequence();
  COrv7UICtrlLoading::SetClock(nullptr);
  ui.Finalize();
  return 0;
}
