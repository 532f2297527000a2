// The frame count that the timed pad script of the headless run (ORV_XINPUT_SCRIPT) is keyed to.
// Without a source the script counts the frames the window has pumped. The game installs a
// source that counts the game frames of the mission in play (0 before its first), so that a
// script does not depend on how many frames loading took.
#pragma once
#include <cstdint>

namespace xinputscript {
using FrameSource = uint32_t (*)();
// Null goes back to the pumped frames.
void SetFrameSource(FrameSource pfnFrames);
}  // namespace xinputscript
