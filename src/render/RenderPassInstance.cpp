// The render pass instance on its own, so that readers of the instance do not link the pass.
#include "render/RenderPass.h"

COrv7RenderPass* g_pRenderPass = nullptr;

COrv7RenderPass* COrv7RenderPass::GetInstance() { return g_pRenderPass; }
