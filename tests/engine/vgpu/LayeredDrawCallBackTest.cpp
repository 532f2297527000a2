// The layered draw callback: reservations, per-frame capacity, sorted-model lists and the
// render thread running each queued layer.
#include <string>
#include <vector>

#include "core/FrameParity.h"
#include "engine/vgpu/SortPoint.h"
#include "engine/vgpu/DeviceFixture.h"
#include "engine/vgpu/LayeredDrawCallBack.h"

namespace {

using vgputest::EngineTest;
using namespace VirtualGPU;

// Filled from two sides: Note adds to it when the render thread runs a callback, Model::Render
// adds to it inside DrawLayer. Callback entries may therefore be read only after Flush().
std::vector<std::string> g_ran;

// p must point to a zero-terminated string that still exists when the render thread gets here; the
// tests pass string literals, which outlive the flush.
void Note(void* p) { g_ran.push_back(static_cast<const char*>(p)); }

class Model final : public Effector::CSortPoint {
public:
  Model(const char* pszName, uint8_t bAnswer) : m_pszName(pszName), m_bAnswer(bAnswer) {}
  uint8_t Render(uint8_t bFlag, uint32_t nValue) override {
    g_ran.push_back(std::string(m_pszName) + " flag " + std::to_string(bFlag) + " value " + std::to_string(nValue));
    return m_bAnswer;
  }
  const char* m_pszName;
  uint8_t m_bAnswer;
};

class LayeredTest : public EngineTest {
protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_ran.clear();
    // The parity is a global that picks the half a layer call works on. It is set to 0 here and
    // again in TearDown, so a test that leaves it at 1 cannot shift the next one to the other
    // half.
    g_nFrameParity = 0;
  }
  void TearDown() override {
    g_nFrameParity = 0;
    EngineTest::TearDown();
  }
  // The test framework builds a new fixture object for each test, so reservations and callbacks do
  // not carry over.
  CLayeredDrawCallBackX360 m_layers;
};

TEST_F(LayeredTest, TheInitReservationsUse4768Slots) {
  const uint32_t kReserve[][2] = {{2, 2048}, {3, 256}, {4, 256}, {5, 128}, {6, 16}, {7, 8}, {8, 8}, {9, 2048}};
  for (const auto& r : kReserve) m_layers.ReserveLayer(r[0], r[1]);
  EXPECT_EQ(m_layers.GetSlotCursor(), 4768u);
  // Layers 2 to 8 take 2048 + 256 + 256 + 128 + 16 + 8 + 8 = 2720 slots. Layer 9 starts at that
  // cursor, and nEnd is one past its last slot: 2720 + 2048 = 4768.
  EXPECT_EQ(m_layers.GetLayerRecord(9, 1).nFirst, 2720);
  EXPECT_EQ(m_layers.GetLayerRecord(9, 1).nEnd, 4768);
  EXPECT_EQ(m_layers.GetLayerRecord(9, 1).nHalf, 1);
  m_layers.ReserveLayer(10, 8);          // no such layer
  m_layers.ReserveLayer(0, 8192 - 4768);  // cursor + count must stay below 8192
  // In 32 bits 4768 + 0xFFFFFFFF comes out as 4767, which a plain test of the sum against 8192
  // would let through.
  m_layers.ReserveLayer(0, 0xFFFFFFFF);   // and never wraps
  EXPECT_EQ(m_layers.GetSlotCursor(), 4768u);
  // One slot fewer than the refused request above: 4768 + 3423 = 8191, the highest value the
  // cursor can reach.
  m_layers.ReserveLayer(0, 8192 - 4768 - 1);
  EXPECT_EQ(m_layers.GetSlotCursor(), 8191u);
}

TEST_F(LayeredTest, AnEightSlotLayerTakesSevenCallbacksAndLayerZeroNone) {
  m_layers.ReserveLayer(7, 8);
  static const char* const kNames[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8"};
  // Nine callbacks for eight reserved slots. One slot stays unused, so "0" to "6" are kept, and
  // "7" and "8" are dropped without an error.
  for (const char* n : kNames) m_layers.AddCallback(7, Note, const_cast<char*>(n));
  m_layers.AddCallback(0, Note, const_cast<char*>("layer 0"));
  m_layers.AddCallback(7, nullptr, nullptr);
  m_layers.AddCallback(10, Note, const_cast<char*>("layer 10"));
  EXPECT_EQ(m_layers.GetLayerRecord(7, 0).nCount, 7);
  EXPECT_EQ(m_layers.GetLayerRecord(0, 0).nCount, 0);
  m_layers.DrawLayer(7, 0, 0.0f, 0);
  m_layers.DrawLayer(0, 0, 0.0f, 0);
  m_layers.DrawLayer(10, 0, 0.0f, 0);
  m_layers.DrawLayer(7, 5, 0.0f, 0);  // no such order kind
  Flush();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
}

TEST_F(LayeredTest, EachHalfKeepsItsOwnCallbacks) {
  m_layers.ReserveLayer(2, 16);
  m_layers.AddCallback(2, Note, const_cast<char*>("even"));
  g_nFrameParity = 1;
  // ResetFrame empties the half of the current parity, so the parity has to change first; in the
  // other order "even" would be lost.
  m_layers.ResetFrame();
  m_layers.AddCallback(2, Note, const_cast<char*>("odd"));
  m_layers.DrawLayer(2, 0, 0.0f, 0);
  g_nFrameParity = 0;
  // Both draws are queued before the single Flush, so each queued entry must remember the half
  // that was current when DrawLayer was called.
  m_layers.DrawLayer(2, 0, 0.0f, 0);
  Flush();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"odd", "even"}));
  m_layers.ResetFrame();
  EXPECT_EQ(m_layers.GetLayerRecord(2, 0).nCount, 0);
  // Half 1 still counts its callback: drawing does not use it up, and the reset at parity 0
  // touched half 0.
  EXPECT_EQ(m_layers.GetLayerRecord(2, 1).nCount, 1);
  EXPECT_EQ(m_layers.GetLayerRecord(2, 0).nEnd, 16);  // reservations stay
}

TEST_F(LayeredTest, TwoSortedModelsGiveThreeLists) {
  Model first("first", 0), second("second", 1);
  // Each sorted model closes the current list of layer 1 and opens the next, so n models give n +
  // 1 lists. Here "list 0" lies before the first model, two callbacks between the models, and
  // "list 2" after the second.
  m_layers.AddCallback(1, Note, const_cast<char*>("list 0"));
  m_layers.AddSortedModel(&first);
  m_layers.AddCallback(1, Note, const_cast<char*>("list 1 a"));
  m_layers.AddCallback(1, Note, const_cast<char*>("list 1 b"));
  m_layers.AddSortedModel(&second);
  m_layers.AddCallback(1, Note, const_cast<char*>("list 2"));
  EXPECT_EQ(m_layers.GetSortedModelCount(), 2u);
  QxDrawBeginScene();
  m_layers.DrawLayer(1, 1, 0.0f, 1);
  QxDrawEndScene();
  // The models draw at once, on this thread; the lists when the render thread runs them.
  EXPECT_EQ(g_ran, (std::vector<std::string>{"first flag 1 value 1", "second flag 0 value 1"}));
  Flush();
  EXPECT_EQ(g_ran, (std::vector<std::string>{"first flag 1 value 1", "second flag 0 value 1", "list 0", "list 1 a",
                                             "list 1 b", "list 2"}));
}

TEST_F(LayeredTest, WithoutModelsLayerOneIsOneList) {
  m_layers.AddCallback(1, Note, const_cast<char*>("only"));
  m_layers.DrawLayer(1, 0, 0.0f, 0);
  m_layers.ResetFrame();  // the queued record of this half is emptied before the render thread runs
  m_layers.DrawLayer(1, 0, 0.0f, 0);
  Flush();
  // The queue refers to the record and takes no copy of its callbacks. Even the first DrawLayer,
  // queued while "only" was still there, runs nothing, so a half must not be reset while its draws
  // are waiting.
  EXPECT_TRUE(g_ran.empty());
  m_layers.AddCallback(1, Note, const_cast<char*>("again"));
  m_layers.DrawLayer(1, 0, 0.0f, 0);
  Flush();
  EXPECT_EQ(g_ran, std::vector<std::string>{"again"});
}

TEST_F(LayeredTest, The400thSortedModelIsIgnored) {
  Model m("m", 1);
  // The same pointer is accepted again and again, as duplicates are not filtered. The count stops
  // at 399 and the other 51 calls change nothing.
  for (int i = 0; i < 450; ++i) m_layers.AddSortedModel(&m);
  EXPECT_EQ(m_layers.GetSortedModelCount(), 399u);
  m_layers.ResetFrame();
  EXPECT_EQ(m_layers.GetSortedModelCount(), 0u);
}

TEST_F(LayeredTest, OneInstanceThroughTheGlobalPointer) {
  CLayeredDrawCallBackX360* p = CreateLayeredDrawCallBack();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CreateLayeredDrawCallBack(), p);
  EXPECT_EQ(GetLayeredDrawCallBack(), p);
}

}  // namespace
