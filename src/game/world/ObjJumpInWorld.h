// What a join in progress reads and applies of the game's units and objects: the units' status,
// object priority, team and order positions, and the objects' hit points.
#pragma once
#include "online/mission/JumpInControl.h"

namespace ORV {

class COrv7ObjJumpInWorld : public OnlineGame::IOrv7JumpInWorld {
public:
  // Installs the one join world of the game (false uninstalls it).
  static void Install(bool bOn);

  // Unit slots up to the highest one in use.
  int32_t GetUnitCount() const override;
  OnlineGame::SUnitPriorityEntry GetUnitEntry(int32_t nUnit) const override;
  void ApplyUnitEntry(int32_t nUnit, const OnlineGame::SUnitPriorityEntry& entry) override;
  // Object slots up to the highest one in use; an object's value is its hit points.
  int32_t GetObjectCount() const override;
  float GetObjPriority(int32_t nObj) const override;
  void ApplyObjPriority(int32_t nObj, float fPriority) override;
  // An aircraft's or helicopter's handle and serialised state; applied, its pose and velocity.
  bool GetPositionEntry(int32_t nSlot, uint8_t* p22) const override;
  void ApplyPositionEntry(const uint8_t* p22) override;
  // The free seat of the member's team and seat number: its unit and aircraft become the member's.
  void TakeInMember(int32_t nPlayer) override;
  // False while the game resource still loads the airframe of a member taken in.
  bool IsLoadingFinished() const override;
};

}  // namespace ORV
