// The content-pack set-up and the game resource, as the main loop calls them (the set-up forwards to
// the one in file/ContentPack.h; the shell's tests put a fake in its place).
#pragma once

#include "game/resource/GameResource.h"

class COrv7FileDplSetup {
public:
  // True while a mount or unmount request is pending.
  bool HasPendingRequest() const;
};
COrv7FileDplSetup& GetFileDplSetup();
