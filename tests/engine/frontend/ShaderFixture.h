// The engine on the Direct3D stand-in with the shader module set up as the game does (heap
// 0xB43800, 2560 shaders), and packs from QSXR descriptions.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "d3d9/sim.h"
#include "engine/frontend/TestHost.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/QxShader.h"
#include "qsxr/QsxrWriter.h"

namespace shadertest {

inline std::vector<uint8_t> Pack(const std::string& description) {
  std::vector<qsxr::Shader> shaders;
  std::string error;
  EXPECT_TRUE(qsxr::ParseDescription(description, &shaders, &error)) << error;
  return qsxr::BuildPack(shaders);
}

class ShaderTest : public ::testing::Test {
protected:
  void SetUp() override {
    m_host = enginetest::InstallTestHost();
    ASSERT_EQ(QxSystemInitialize(QxDisplayWords{{1280, 720, 2, 0}}, 2), 0);
    QxDrawInitRequestArena(0x100000);
    ASSERT_EQ(QxShaderInitialize(0x00B43800, 2560), 1);
    QxShaderResetConstants();
  }
  void TearDown() override {
    QxSystemFinalize();
    QxSystemSetRenderHost(nullptr);
    delete m_host;
    EXPECT_EQ(d3d9sim::LiveObjects(), 0u);
  }
  IDirect3DDevice9* Device() { return QxSystemGetDevice(); }
  void Flush() {
    QxSystemPresent();
    QxDrawWaitIdle();
  }
  // Creates the pack's shaders in group 16 and adds its apply records.
  int32_t Load(const std::vector<uint8_t>& pack) {
    const int32_t n = QxShaderCreateFromPack(pack.data(), pack.size(), 0, 0, 16);
    if (n >= 0) QxShaderAddPackToApplyTable(pack.data(), pack.size());
    return n;
  }
  enginetest::TestHost* m_host = nullptr;
};

}  // namespace shadertest
