// The game resource: the owner of mission-time package loading, stepped once a frame by the main
// loop while the content-pack set-up has no request pending.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7Resource;
class COrv7ResourceManager;
class COrv7GameResourceLoader;
class COrv7GameResourceReleaser;
class COrv7AircraftChangeControl;
}  // namespace ORV

class IOrv7GameResource {
public:
  virtual ~IOrv7GameResource() = default;
  // The group of a kind 0 to 24 (see COrv7GameResource), null for others or when absent.
  virtual ORV::COrv7ResourceManager* GetGroup(int32_t nKind) = 0;
  virtual ORV::COrv7ResourceManager* GetPlayerGroup(int32_t nPlayer) = 0;
  // Player index + 6 for 0 to 15, else 25.
  virtual int32_t GetPlayerGroupKind(int32_t nPlayer) = 0;
  virtual ORV::COrv7GameResourceLoader* GetLoader() = 0;
  virtual ORV::COrv7GameResourceReleaser* GetReleaser() = 0;
  // The first package of the local player's aircraft in the local player's group, or null.
  virtual ORV::COrv7Resource* FindPlayerAircraftPackageA() = 0;
  virtual ORV::COrv7AircraftChangeControl* GetAircraftChangeControl() = 0;
  virtual bool IsMissionRules() = 0;
  virtual void UnbindPlayerAllocators() = 0;
  virtual void UnbindColorCustomizeAllocator() = 0;
  virtual void ResetPlayerAllocators(int32_t nPlayer) = 0;
  // Per-frame: the loader, the releaser, then the aircraft change control.
  virtual void Update() = 0;

  // As FindPlayerAircraftPackageA with the aircraft's second package.
  virtual ORV::COrv7Resource* FindPlayerAircraftDpl() = 0;
  // The aircraft id of a session player's online record (0 for an index of 16 or more, or no
  // record), and its packages: the first to third for the local player's index, the fourth to
  // sixth (other players' copies) for any other; 0 for aircraft id 0.
  virtual uint32_t GetPlayerAircraftId(int32_t nPlayer) = 0;
  virtual uint32_t GetPlayerAircraftHashA(int32_t nPlayer) = 0;
  virtual uint32_t GetPlayerAircraftHashB(int32_t nPlayer) = 0;
  virtual uint32_t GetPlayerAircraftHashC(int32_t nPlayer) = 0;
  // The player's first or second package (GetPlayerAircraftHashA or B) in the player's group.
  virtual ORV::COrv7Resource* FindPlayerAircraftPackageByPlayerA(int32_t nPlayer) = 0;
  virtual ORV::COrv7Resource* FindPlayerAircraftPackageByPlayerB(int32_t nPlayer) = 0;
  // The aircraft loader's change hook: the running mission asks for the packages of another
  // session player's aircraft (its online record's), as when a member joins the battle; once they
  // are loaded the player's object builds its model (SResourceWorldCalls). Nothing while the
  // mission state is in phase 8; a repeated ask for the same player replaces the first.
  virtual void OnMemberAircraftChange(int32_t /*nPlayer*/) {}
  // True while such a member's packages are still loading.
  virtual bool IsMemberAircraftLoading(int32_t /*nPlayer*/) const { return false; }
};
IOrv7GameResource& GetGameResource();

// The DPL package resources of the current player's aircraft, by the second and the first
// resource hash of its aircraft record; null when not loaded.
namespace ORV {
class COrv7ResourceDpl;
COrv7ResourceDpl* FindPlayerAircraftDpl();
COrv7ResourceDpl* FindPlayerAircraftDplA();
// The first package of a session player's aircraft (0..15; null for others or when not loaded).
COrv7ResourceDpl* FindMemberAircraftDplA(int32_t nPlayer);
}  // namespace ORV
