// The game resource: the owner of mission-time package loading, stepped once a frame by the main
// loop while the content-pack set-up has no request pending.
#pragma once
#include <cstdint>

namespace ORV {
class COrv7ResourceManager;
class COrv7GameResourceLoader;
class COrv7GameResourceReleaser;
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
  virtual void UnbindPlayerAllocators() = 0;
  virtual void UnbindColorCustomizeAllocator() = 0;
  virtual void ResetPlayerAllocators(int32_t nPlayer) = 0;
  // Per-frame: the loader, then the releaser.
  virtual void Update() = 0;
};
IOrv7GameResource& GetGameResource();

// The DPL package resources of the current player's aircraft, by the second and the first
// resource hash of its aircraft record. The aircraft look-ups are not built yet: both are null.
namespace ORV {
class COrv7ResourceDpl;
COrv7ResourceDpl* FindPlayerAircraftDpl();
COrv7ResourceDpl* FindPlayerAircraftDplA();
}  // namespace ORV
