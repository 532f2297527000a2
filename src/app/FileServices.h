// The content-pack set-up object and the game resource, as the main loop calls them.
#pragma once

#include "file/resource/GameResource.h"

class COrv7FileDplSetup {
public:
  // True while a mount or unmount request is pending.
  bool HasPendingRequest() const;
};
COrv7FileDplSetup& GetFileDplSetup();
