// The render pass's post-process state, reached through the information tables' header.
#include "app/info/InfoTables.h"
#include "render/RenderPass.h"

SRenderPassPostProcessState* GetRenderPassSubState() {
  COrv7RenderPass* pPass = COrv7RenderPass::GetInstance();
  return pPass ? &pPass->m_postProcessState : nullptr;
}
