// The game frames that the timed pad script of the headless run (ORV_XINPUT_SCRIPT) is keyed to.
// The game installs a source that counts the frames of the mission in play from its start (0
// before the first), so a scripted flight does not depend on how many frames loading took.
#pragma once
#include <cstdint>

namespace xinputscript {
using FrameSource = uint32_t (*)();
// Null: no game frames (the script then counts the frames the window has pumped).
void SetFrameSource(FrameSource pfnFrames);
}  // namespace xinputscript
