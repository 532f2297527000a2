// A library instance with one player of the "full" test movie, and display objects for tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vexil/DisplayObject.h"
#include "vexil/PlayerState.h"
#include "vexil/Renderer.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/RecordingRenderer.h"
#include "vexil/TestMovies.h"

namespace vexil_test {

// A rectangle with events written to a shared log; a mouse target where it is hit when
// bButton is set.
class TestObject : public vexil::DisplayObject {
public:
  TestObject(vexil::Player* pPlayer, vexil::DisplayObject* pParent, int32_t nDepth, std::vector<std::string>* pLog,
             const char* pName)
      : DisplayObject(pPlayer, pPlayer->GetMovieData(), pParent, 1, -1, nDepth), m_pLog(pLog), m_name(pName) {}
  // Reads a field, so a test can make the object pass for another kind.
  int GetType() const override { return m_nType; }
  void Advance() override { Log("Advance"); }
  // Derives the world transform from the local rectangle. Hit tests and drawing depend on it, so
  // it has to run after a change of position.
  void UpdateTransform() override { UpdateTransformFrom(m_afRect, true); }
  // Depth goes to the renderer before the matrix, and the recorded call order is compared by
  // tests. The log entry has the verb first, "Render a", unlike the other events, which read "a
  // Advance".
  void Render(vexil::Renderer* r) override {
    r->SetZ(m_fWorldZ);
    r->SetMatrix(m_afWorld);
    if (m_pLog) m_pLog->push_back("Render " + m_name);
  }
  void OnRollOver() override { Log("OnRollOver"); }
  void OnRollOut() override { Log("OnRollOut"); }
  void OnPress() override { Log("OnPress"); }
  void OnRelease() override { Log("OnRelease"); }
  void OnReleaseOutside() override { Log("OnReleaseOutside"); }
  void OnDragOut() override { Log("OnDragOut"); }
  void OnDragOver() override { Log("OnDragOver"); }
  void OnKeyDown() override { Log("OnKeyDown"); }
  void OnMouseDown() override { Log("OnMouseDown"); }
  vexil::DisplayObject* FindMouseTarget(float x, float y) override {
    return (m_bButton && HitTestPoint(x, y)) ? this : nullptr;
  }
  void Log(const char* p) {
    // The log may be null, in which case events are dropped.
    if (m_pLog) m_pLog->push_back(m_name + " " + p);
  }

  float m_afRect[4] = {0, 0, 10, 10};
  int m_nType = vexil::kDisplayShape;
  bool m_bButton = false;
  // Not owned; it must outlive the object.
  std::vector<std::string>* m_pLog;
  std::string m_name;
};

class PlayerTest : public ::testing::Test {
protected:
  // Each pointer is asserted before it is used, and a failure here keeps the test body from
  // running.
  void SetUp() override {
    sys = vexil::CreateSystem(&backing);
    ASSERT_NE(sys, nullptr);
    sys->m_pRenderer = &renderer;
    // The bytes stay in a member because tests load further movies from them.
    image = Build(Fixture("full.txt"));
    movie = sys->LoadMovie("1", image.data(), image.size(), 0);
    ASSERT_NE(movie, nullptr);
    player = sys->CreatePlayer(movie, 0);
    ASSERT_NE(player, nullptr);
    root = player->GetRootObject();
    ASSERT_NE(root, nullptr);
  }
  void TearDown() override {
    // The system has to go first, since the block count is meaningful only once its players and
    // movies are freed.
    EXPECT_TRUE(vexil::DestroySystem(sys));
    EXPECT_TRUE(backing.live.empty()) << backing.live.size() << " blocks left";
  }
  vexil::PlayerState& State() { return *player->m_pState; }
  vexil::MovieData* GetMovieData() { return player->GetMovieData(); }
  // A test object linked into the live list and placed in the root's map at the depth.
  TestObject* AddChild(const char* pName, int32_t nDepth, vexil::DisplayObject* pParent = nullptr) {
    auto* p = vexil::NewDisplayObject<TestObject>(sys, player, pParent ? pParent : root, nDepth, &log, pName);
    p->LinkLive();
    auto* pList = vexil::ChildListOf(pParent ? pParent : root);
    if (nDepth >= 0) EXPECT_TRUE(pList->InsertAtDepth(p, nDepth));
    else EXPECT_TRUE(pList->SetSlot(p, uint32_t(nDepth + vexil::kTimelineDepthBias)));
    return p;
  }

  CountingAllocator backing;
  RecordingRenderer renderer;
  std::vector<uint8_t> image;
  vexil::System* sys = nullptr;
  vexil::Movie* movie = nullptr;
  vexil::Player* player = nullptr;
  vexil::Sprite* root = nullptr;
  std::vector<std::string> log;
};

}  // namespace vexil_test
