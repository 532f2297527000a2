// A fresh working folder and home (with Documents\VESKO\DRVT) for each binding test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "game/input/BindingFiles.h"
#include "game/input/ControllerManager.h"
#include "game/mission/MissionManager.h"
#include "save/ProfileManager.h"
#include "save/Property.h"
#include "save/SettingParamList.h"
#include "win32/sim_files.h"

namespace bindingtest {

// Binary mode keeps CR and LF as they are in the file. A file that cannot be opened reads as an
// empty string.
inline std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Replaces the whole content. The folder must exist, since a failed open is not reported.
inline void WriteAll(const std::filesystem::path& p, const std::string& text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << text;
}

class BindingTest : public ::testing::Test {
protected:
  void SetUp() override {
    char szTemplate[] = "/tmp/orv7-bindings-XXXXXX";
    // mkdtemp writes the final name into the array, so it has to be a writable buffer and is
    // copied only afterwards.
    ASSERT_NE(mkdtemp(szTemplate), nullptr);
    m_root = szTemplate;
    m_old = std::filesystem::current_path();
    std::filesystem::current_path(m_root);
    const char* pszHome = std::getenv("HOME");
    m_oldHome = pszHome ? pszHome : "";
    setenv("HOME", m_root.c_str(), 1);
    std::filesystem::create_directories(Folder());
    // The state reset from here on is shared by the whole process, so a test would otherwise see
    // what an earlier one left.
    GetCurrentSettingParamList().Clear();
    GetProfileManager().m_anPendingEvent[0] = GetProfileManager().m_anPendingEvent[1] = 0;
    g_uMissionFlags = 0;
    SimFilesReset();
  }
  void TearDown() override {
    SimFilesReset();
    COrv7Property::SetLanguageSource(nullptr);
    g_uMissionFlags = 0;
    // Leaves the temporary folder before it is deleted, so the process does not stay in a
    // directory that is gone.
    std::filesystem::current_path(m_old);
    setenv("HOME", m_oldHome.c_str(), 1);
    std::filesystem::remove_all(m_root);
  }
  std::filesystem::path Folder() const { return m_root / "Documents" / "VESKO" / "DRVT"; }
  std::filesystem::path UserFile() const { return Folder() / "input.ini"; }
  // Reads text as a user file over the manager's user sets (reset first, as a load does).
  static void ReadUser(CControllerManagerX360& m, const std::string& text) {
    m.ResetUserBindings();
    // The reader gets a pointer and a length, and the text outlives it within this call.
    CBindingLineReader reader(text.data(), text.size());
    ReadUserBindings(m, reader);
  }
  static void ReadDefaults(CControllerManagerX360& m, const std::string& text) {
    // Resets and fills the default sets through their own reader function.
    m.ResetDefaultBindings();
    CBindingLineReader reader(text.data(), text.size());
    ReadDefaultBindings(m, reader);
  }

  std::filesystem::path m_root, m_old;
  std::string m_oldHome;
};

}  // namespace bindingtest
