// The engine on the Direct3D stand-in with the texture, shader and model modules set up as the
// game does, a matrix stack for the test thread, and a small shader pack for materials.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/QxMath.h"
#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxMatrix.h"
#include "engine/frontend/QxModel.h"
#include "engine/frontend/QxShader.h"
#include "engine/frontend/QxTexture.h"
#include "engine/system/TextureContext.h"
#include "qsxr/QsxrWriter.h"

namespace modeltest {

// Shader 0x10000010 feeds two material keys, 0x10000000 is the fallback.
inline const char* kMaterialShaders = R"(
shader 0x10000000
shader 0x10000010
vertex vTint vector 0 key=MATERIAL_TINT
pixel vGlow vector 0 key=MATERIAL_GLOW
)";

class ModelTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    ASSERT_EQ(QxDrawInitRequestArena(0x100000), 1);
    ASSERT_EQ(QxTextureInitialize(0, 2048), 1);
    ASSERT_EQ(QxModelInitialize(0, 64), 1);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    QxShaderResetConstants();
    QxTextureSetRelocatableIdRange(0x20000000, 0x30000000);
    QxTextureSetIdBase(0);
    QxMatrixInitStack(m_aStack, 16);
    QX::QxMatrixIdentity();
    QxDrawSetViewport(0.0f, 0.0f, 1280.0f, 720.0f, 0.0f, 1.0f);
    // No render flags pushed (the pushed value outlives its ring): material keys come from the model.
    ASSERT_EQ(QxDrawInitValueRing(4096), 1);
    QxDrawResetRenderFlags(0, 0.0f);
    QxDrawFreeValueRing();
  }
  void TearDown() override {
    QxTextureSetIdBase(0);
    QxModelSetDrawFlags(0);
    QxModelSetFlagMaskTable(nullptr);
    QxModelSelectFlagMask(0);  // the selection outlives the module like the table does
    QxModelSetCurrent(nullptr);
    QxModelEnableMaterialTable(0);
    QxModelSetMaterialTable(nullptr, 0);
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  static void LoadMaterialShaders() {
    std::vector<qsxr::Shader> shaders;
    std::string error;
    ASSERT_TRUE(qsxr::ParseDescription(kMaterialShaders, &shaders, &error)) << error;
    static std::vector<uint8_t> pack;
    pack = qsxr::BuildPack(shaders);
    ASSERT_EQ(QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16), 2);
    ASSERT_EQ(QxShaderAddPackToApplyTable(pack.data(), pack.size()), 2);
    QxShaderLinkApplyTable();
  }
  static void MakeTexture(uint32_t nId, uint32_t nGroup = 52, uint32_t w = 4, uint32_t h = 4) {
    ASSERT_EQ(QxTextureCreateFromData(nullptr, nId, w, h, 128, 1, nGroup), 1);
  }
  static int32_t Refs(uint32_t nId) {
    auto* p = dynamic_cast<QX::Texture::TextureContext*>(QxTextureGetContext(nId));
    return p ? p->GetRefCount() : -1;
  }
  enginetest::TestHost* m_host = nullptr;
  alignas(16) float m_aStack[16][16] = {};
};

}  // namespace modeltest
