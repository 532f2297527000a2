/*
 * Exercises the controller manager against a real UI heap: the fixture reserves the heap, the
 * tests create or add controllers, and teardown finalizes the manager before the heap goes away.
 * Controllers the manager builds come from ids 1 to 11, while the hand-made one enters through
 * AddCtrl and can refuse release. The checks follow reference counts, the list's capacity and the
 * memory handed back.
 */
#include <gtest/gtest.h>

#include <new>
#include <vector>

#include "ui/UICtrlACSelect.h"
#include "ui/UICtrl.h"
#include "ui/UIManager.h"
#include "ui/UIMemory.h"

namespace {

class UICtrlTest : public ::testing::Test {
protected:
  void SetUp() override { COrv7UIMemory::Initialize(); }
  void TearDown() override {
    // The manager's controllers live in the UI heap, so they must be gone before Release drops
    // that memory.
    m.Finalize();
    COrv7UIMemory::Release();
  }
  COrv7UICtrlManager m;
};

TEST_F(UICtrlTest, IdsOutsideOneToElevenGiveNull) {
  for (int32_t nId : {0, 12, -1}) EXPECT_EQ(m.CreateCtrl(nId), nullptr) << nId;
  EXPECT_EQ(m.GetCount(), 0u);
  for (int32_t nId = 1; nId <= 11; ++nId) {
    COrv7UICtrl* p = m.CreateCtrl(nId);
    ASSERT_NE(p, nullptr) << nId;
    EXPECT_EQ(p->GetCtrlId(), nId);
    EXPECT_TRUE(COrv7UIMemory::Owns(p));
  }
  EXPECT_NE(dynamic_cast<COrv7UICtrlACSelect*>(m.FindCtrl(4)), nullptr);
  EXPECT_NE(dynamic_cast<COrv7UICtrlDlg*>(m.FindCtrl(2)), nullptr);
}

TEST_F(UICtrlTest, SecondCreateRaisesTheCount) {
  COrv7UICtrl* p = m.CreateCtrl(3);
  EXPECT_EQ(m.CreateCtrl(3), p);
  EXPECT_EQ(p->m_nRefCount, 2);
  EXPECT_EQ(m.GetCount(), 1u);
}

TEST_F(UICtrlTest, InitializeCreatesOneTwoFiveSix) {
  int nOwner = 0;
  // Only the address matters: the int is no manager, so nothing may be read through pOwner.
  auto* pOwner = reinterpret_cast<COrv7UIManager*>(&nOwner);
  m.CreateCtrl(5);
  EXPECT_EQ(m.Initialize(pOwner), 0);
  for (int32_t nId : {1, 2, 5, 6}) ASSERT_NE(m.FindCtrl(nId), nullptr) << nId;
  EXPECT_EQ(m.FindCtrl(3), nullptr);
  // The count is 2 because controller 5 already existed when Initialize asked for it again.
  EXPECT_EQ(m.FindCtrl(5)->m_nRefCount, 2);
  EXPECT_EQ(m.FindCtrl(6)->m_pOwner, pOwner);
}

TEST_F(UICtrlTest, ExhaustedHeapGivesNull) {
  // Big blocks go first and 16-byte ones use up the rest, so no room is left for a controller.
  // Teardown's Release reclaims them all.
  while (COrv7UIMemory::Alloc(0x10000)) {}
  while (COrv7UIMemory::Alloc(16)) {}
  EXPECT_EQ(m.CreateCtrl(1), nullptr);
  EXPECT_EQ(m.GetCount(), 0u);
}

struct Stubborn;
Stubborn* NewStubborn(int* pClosed);

// Refuses release while m_nAgree is 0 and counts its Close calls outside itself, since the object
// is gone after release. Id 20 is outside CreateCtrl's range.
struct Stubborn : COrv7UICtrl {
  explicit Stubborn(int* pClosed) : COrv7UICtrl(20), m_pClosed(pClosed) {}
  int32_t IsReleasable(int32_t) override { return m_nAgree; }
  void Close() override { ++*m_pClosed; }
  void OnMovieMessage(void*, int32_t nId, SUIMovieValue* pAnswer, int32_t nArgs, const SUIMovieValue* pArgs) override {
    if (nId == 7 && nArgs == 1) pAnswer->nValue = pArgs[0].nValue + 1;
  }
  int* m_pClosed;
  int32_t m_nAgree = 0;
};

// Released controllers are destroyed in place and given back to the UI heap.
Stubborn* NewStubborn(int* pClosed) { return new (COrv7UIMemory::Alloc(sizeof(Stubborn))) Stubborn(pClosed); }

TEST_F(UICtrlTest, RefusingControllerStaysUntilForced) {
  int nClosed = 0;
  Stubborn& s = *NewStubborn(&nClosed);
  m.CreateCtrl(1);
  ASSERT_TRUE(m.AddCtrl(&s));
  m.Update();  // base controllers never release themselves per frame
  EXPECT_EQ(m.GetCount(), 2u);
  SUIMovieValue answer, arg{41};
  m.BroadcastMessage(nullptr, 7, &answer, 1, &arg);
  EXPECT_EQ(answer.nValue, 42);
  // Answers 0 because one controller refused, though controller 1 was still released.
  EXPECT_EQ(m.ReleaseAll(0), 0);
  EXPECT_EQ(m.GetCount(), 1u);
  EXPECT_EQ(m.GetAt(0), &s);
  EXPECT_EQ(nClosed, 0);
  EXPECT_EQ(m.ReleaseAll(1), 1);
  EXPECT_EQ(nClosed, 1);
  EXPECT_EQ(m.GetCount(), 0u);
}

TEST_F(UICtrlTest, ReleasedControllerGoesBackToTheHeap) {
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  m.CreateCtrl(9);
  EXPECT_LT(COrv7UIMemory::GetRemaining(), uRemaining);
  EXPECT_EQ(m.ReleaseAll(0), 1);
  EXPECT_EQ(COrv7UIMemory::GetRemaining(), uRemaining);
}

TEST_F(UICtrlTest, ListHoldsSixtyFour) {
  int nClosed = 0;
  std::vector<Stubborn*> v;
  for (uint32_t i = 0; i < COrv7UICtrlManager::kCapacity; ++i) {
    v.push_back(NewStubborn(&nClosed));
    ASSERT_TRUE(m.AddCtrl(v.back()));
  }
  EXPECT_EQ(m.CreateCtrl(1), nullptr);
  // Lives on the stack, which is fine only because the full list refuses it and so never destroys
  // it.
  Stubborn extra(&nClosed);
  EXPECT_FALSE(m.AddCtrl(&extra));
  for (Stubborn* p : v) p->m_nAgree = 1;
  const uint32_t uRemaining = COrv7UIMemory::GetRemaining();
  EXPECT_EQ(m.ReleaseAll(0), 1);
  EXPECT_EQ(nClosed, 64);
  EXPECT_GT(COrv7UIMemory::GetRemaining(), uRemaining);
}

}  // namespace
