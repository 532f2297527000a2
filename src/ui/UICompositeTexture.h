// The texture that composite sprites of the UI's draws sample: a sprite of texture handle -1
// shows the picture of a UI render target, alpha-blended over the screen without a depth test
// (the target's texture holds its drawing over a transparent background).
#pragma once
#include <cstdint>

constexpr uint32_t kUICompositeHandle = 0xFFFFFFFFu;
// The UI render target whose picture the composite shows.
constexpr uint32_t kUICompositeTarget = 1;

// The render texture the handle stands for; 0: none (the handle stays as it is).
void SetUICompositeTexture(uint32_t uTexture);
uint32_t GetUICompositeTexture();
// A batch's texture and render flags with the composite handle resolved.
void ResolveUIComposite(uint32_t* pTexture, uint32_t* pFlags);
