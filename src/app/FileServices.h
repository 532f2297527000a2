// The content-pack set-up object and the game resource, as the main loop calls them.
#pragma once

class COrv7FileDplSetup {
public:
  // True while a mount or unmount request is pending.
  bool HasPendingRequest() const;
};
COrv7FileDplSetup& GetFileDplSetup();

class IOrv7GameResource {
public:
  virtual ~IOrv7GameResource() = default;
  // Per-frame update of mission-time package loading.
  virtual void Update() = 0;
};
IOrv7GameResource& GetGameResource();
