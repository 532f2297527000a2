// The game resource as the main loop calls it: the owner of mission-time package loading,
// stepped once a frame while the content-pack set-up has no request pending.
#pragma once

class IOrv7GameResource {
public:
  virtual ~IOrv7GameResource() = default;
  // Per-frame update of mission-time package loading: steps the root resource group while it
  // is loading.
  virtual void Update() = 0;
};
IOrv7GameResource& GetGameResource();
