// What the menus read of the online room they are opened in, over a room the two members share
// through the hub: the select lists' category tabs follow the room's four category permissions,
// and the record screens see the lobby start the battle.
#include <gtest/gtest.h>

#include <vector>

#include "online/NetGameRoomFixture.h"
#include "online/netgame/RoomSettings.h"
#include "ui/UIManager.h"
#include "ui/UISelectList.h"
#include "ui/online/UICtrlOnline.h"

namespace {
class RoomSelectListsTest : public netgametest::NetGameRoomTest {};
}  // namespace

// Permission 3 forbids a category; 0 to 2 leave its tab; no room, no tabs.
TEST_F(RoomSelectListsTest, TheCategoryTabsAreTheRoomsPermittedCategories) {
  AsHost();
  const struct {
    int32_t anLimit[4];
    std::vector<int32_t> tabs;
    int32_t nCursor;
  } cases[] = {{{0, 1, 2, 0}, {0, 1, 2, 3}, 2}, {{3, 0, 3, 2}, {1, 3}, 0}, {{3, 3, 3, 3}, {}, 0}};
  for (const auto& c : cases) {
    SOrv7RoomSettings settings{};
    settings.nRule = 1;
    for (int32_t i = 0; i < 4; ++i) settings.anClassLimit[i] = c.anLimit[i];
    ASSERT_TRUE(COrv7NetGame::SetRoomSettings(settings));
    COrv7UISelectListCategory categories;
    categories.Refresh(2);
    EXPECT_EQ(std::vector<int32_t>(categories.m_anCode, categories.m_anCode + categories.m_nCount), c.tabs);
    EXPECT_EQ(categories.m_nCursor, c.nCursor);
  }
  netgametest::ResetNetGame();
  COrv7UISelectListCategory none;
  none.Refresh(0);
  EXPECT_EQ(none.m_nCount, 0);
}

// The lobby's battle start (the online sortie's notice) is seen by message 7204 until the session
// ends.
TEST_F(RoomSelectListsTest, TheRecordScreensSeeTheLobbyStartTheBattle) {
  AsHost();
  COrv7UIManager ui;
  ui.Initialize(1);
  const uint32_t movie = ui.LoadMovie(4200, 0, nullptr, 1);
  auto lobbyStarting = [&] {
    SUIMovieValue answer{77};
    ui.DispatchMovieMessage(movie, 7204, &answer, 0, nullptr);
    return answer.nValue;
  };
  COrv7UICtrlOnline lobby;
  EXPECT_EQ(lobbyStarting(), 0);
  lobby.NotifySessionEvent(0);
  EXPECT_EQ(lobbyStarting(), 1);
  lobby.NotifySessionEvent(2);
  EXPECT_EQ(lobbyStarting(), 0);
  ui.Finalize();
}
