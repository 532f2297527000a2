#include "render/PostProcessScene.h"

namespace {
PostProcessScene* g_pActiveScene = nullptr;
}  // namespace

void PostProcessScene::Init() { *this = PostProcessScene(); }

void PostProcessSceneSlot::SetScene(PostProcessScene* pScene) { g_pActiveScene = pScene; }
PostProcessScene* PostProcessSceneSlot::GetScene() { return g_pActiveScene; }
