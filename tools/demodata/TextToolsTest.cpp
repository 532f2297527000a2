// The demo data's text tools refuse what could not take effect, with the file and line, and leave
// what they wrote before as it was: a texture line that sets nothing, a texture id two packs hold,
// a unit's model past the model set, an engage order naming no unit, a group of no kind or a unit
// of a group the tree lacks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "file/param/MissionData.h"

namespace {

namespace fs = std::filesystem;

class TextTools : public ::testing::Test {
protected:
  void SetUp() override {
    m_dir = fs::temp_directory_path() / ("orv-text-tools-" + std::to_string(::getpid()));
    fs::create_directories(m_dir);
    fs::copy_file(ORV_DEMO_ASSETS "/canopy.png", m_dir / "skin.png");
    Save("wing.obj", "v 0 0 0\nv 1 0 0\nv 0 0 1\nusemtl hull\nf 1 3 2\n");
    Save("a.textures.txt", "0x21000101 skin.png DXT1\n");
    Save("b.textures.txt", "0x21000201 skin.png DXT1\n0x21000101 skin.png DXT1\n");
  }
  void TearDown() override { fs::remove_all(m_dir); }
  void Save(const std::string& name, const std::string& text) { std::ofstream(m_dir / name) << text; }
  // missiontable's exit code with its arguments; its standard error in *pErr.
  int Run(const std::string& args, std::string* pErr) {
    const std::string err = (m_dir / "stderr.txt").string();
    const int rc = std::system((std::string(ORV_MISSIONTABLE) + " " + args + " 2>" + err).c_str());
    std::ifstream in(err);
    std::stringstream s;
    s << in.rdbuf();
    *pErr = s.str();
    return rc;
  }
  fs::path m_dir;
};

TEST_F(TextTools, WhatCannotTakeEffectIsRefusedWithItsLineAndTheOldOutputKept) {
  const std::string model = "model wing 0x10000\nmesh wing.obj\ntextures a.textures.txt\n";
  const std::string tree = "unit 0 0 0 3000 0 0 0\nunit 2 0 0 3000 4000 0 180\nmember 0 100 8\n";
  struct Case {
    const char* what;
    std::string models, tree, message;
  } cases[] = {
      {"a material the mesh lacks", model + "texture hull 0x21000101\ntexture glass 0x21000101\n", "",
       "models.txt:5: the texture line sets nothing: " + (m_dir / "wing.obj").string() +
           " has no material 'glass' (its materials: hull)"},
      {"a material neither the mesh nor its cockpit has", model + "cockpit wing.obj\ntexture glass 0x21000101\n", "",
       "models.txt:5: the texture line sets nothing: " + (m_dir / "wing.obj").string() + " nor " +
           (m_dir / "wing.obj").string() + " have no material 'glass' (their materials: hull, hull)"},
      {"a cockpit before its mesh", "model wing 0x10000\ncockpit wing.obj\n", "", "models.txt:2: want 'model"},
      {"an id the model's pack lacks", model + "texture hull 0x21000109\n", "",
       "models.txt:4: the texture line sets nothing: texture id 0x21000109 is not in the model's pack"},
      {"an id another pack holds",
       model + "texture hull 0x21000101\nmodel tail 0x10000\nmesh wing.obj\ntextures b.textures.txt\n", "",
       "b.textures.txt:2: texture id 0x21000101 is held by another pack too (" + (m_dir / "a.textures.txt").string() +
           ":1)"},
      {"a model past the set", model, tree + "model 1\n", "tree.txt line 4: model 1 is past the model set"},
      {"an order naming no unit", model, tree + "engage 5 1000\n",
       "tree.txt line 4: engage names unit 5; the tree has units 0 to 1"},
      {"an engage order of another kind than the dogfight", model, tree + "engage 0 1000 sideways\n",
       "tree.txt line 4: want 'engage <target unit> <distance> [dogfight]' after a unit"},
      {"a group of no kind", model, "group 1 3\n" + tree, "tree.txt line 1: want 'group <flag group> [<kind 0-2>]'"},
      {"an aircraft number of no member", model, "unit 0 0 0 3000 0 0 0\naircraft 900\n",
       "tree.txt line 2: want 'aircraft <number below 65535>' after a member"},
      {"the no-number mark as an aircraft number", model, tree + "aircraft 65535\n",
       "tree.txt line 4: want 'aircraft <number below 65535>' after a member"},
      {"a unit of a group the tree lacks", model, "group 1 1\n" + tree + "unit 0 2 0 3000 0 0 0\n",
       "tree.txt line 5: the unit's phase group 2 is not in the tree (groups 0 to 1)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save("models.txt", c.models);
    fs::remove_all(m_dir / "out");
    fs::create_directories(m_dir / "out");
    Save("out/old", "kept");
    std::string err;
    if (c.tree.empty()) {
      EXPECT_NE(Run("--models " + (m_dir / "models.txt").string() + " " + (m_dir / "out").string(), &err), 0);
    } else {
      Save("tree.txt", c.tree);
      Save("out/tree.bin", "kept");
      EXPECT_NE(Run("--tree " + (m_dir / "tree.txt").string() + " " + (m_dir / "out/tree.bin").string() + " " +
                        (m_dir / "models.txt").string(),
                    &err),
                0);
      EXPECT_EQ(fs::file_size(m_dir / "out/tree.bin"), 4u);
    }
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(m_dir / "out/old")) << "the old output is gone";
    EXPECT_FALSE(fs::exists(m_dir / "out.part"));
  }
  // The good description writes its tree in the old one's place.
  Save("models.txt", model + "texture hull 0x21000101\n");
  std::string err;
  ASSERT_EQ(Run("--models " + (m_dir / "models.txt").string() + " " + (m_dir / "out").string(), &err), 0) << err;
  EXPECT_FALSE(fs::exists(m_dir / "out/old"));
  EXPECT_TRUE(fs::exists(m_dir / "out/01/03"));  // the model's texture pack
}

// A model set's own texture package (a mission's, an aircraft's): a model's texture line may name
// its ids (the model needs no pack of its own), and the package's folder (an aircraft set's item
// 00) gets the pack as its item 00; an id neither pack holds, an id the set's list shares with a
// model's pack, or a mission's set textures without the package's folder are refused, and the
// model set written before stays.
TEST_F(TextTools, TheSetsTexturePackageTakesTheIdsItsModelsName) {
  const std::string head = "set_textures a.textures.txt\nmodel wing 0x10000\nmesh wing.obj\n";
  const std::string out = (m_dir / "out").string(), textures = (m_dir / "out_textures").string();
  struct Case {
    const char* what;
    std::string models, args, message;
  } cases[] = {
      {"an id neither pack holds", head + "texture hull 0x21000109\n", out + " " + textures,
       "models.txt:4: the texture line sets nothing: texture id 0x21000109 is not in the model's pack (it has none) "
       "nor in the set's texture package"},
      {"an id the set's list and a model's pack hold",
       head + "texture hull 0x21000101\nmodel tail 0x10000\nmesh wing.obj\ntextures b.textures.txt\n",
       out + " " + textures,
       "b.textures.txt:2: texture id 0x21000101 is held by another pack too (" + (m_dir / "a.textures.txt").string() +
           ":1)"},
      {"no folder for the package", head + "texture hull 0x21000101\n", out, "give the texture package's folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Save("models.txt", c.models);
    fs::remove_all(m_dir / "out");
    fs::create_directories(m_dir / "out");
    Save("out/old", "kept");
    std::string err;
    EXPECT_NE(Run("--models " + (m_dir / "models.txt").string() + " " + c.args, &err), 0);
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(m_dir / "out/old")) << "the old output is gone";
  }
  Save("models.txt", head + "texture hull 0x21000101\n");
  std::string err;
  ASSERT_EQ(Run("--models " + (m_dir / "models.txt").string() + " " + out + " " + textures, &err), 0) << err;
  EXPECT_FALSE(fs::exists(m_dir / "out/01/04"));  // no pack of the model's own (03 its descriptors)
  ASSERT_TRUE(fs::exists(m_dir / "out_textures/00"));
  EXPECT_FALSE(fs::exists(m_dir / "out_textures/01"));
  // An aircraft package's set keeps its texture package as its item 00.
  Save("aircraft.txt", head + "texture hull 0x21000101\n");
  ASSERT_EQ(Run("--aircraft-model " + (m_dir / "aircraft.txt").string() + " " + out, &err), 0) << err;
  EXPECT_TRUE(fs::exists(m_dir / "out/00/00"));
  EXPECT_FALSE(fs::exists(m_dir / "out/01/04"));
  // A set without its own textures leaves the package without items.
  Save("models.txt", "model wing 0x10000\nmesh wing.obj\ntextures a.textures.txt\ntexture hull 0x21000101\n");
  ASSERT_EQ(Run("--models " + (m_dir / "models.txt").string() + " " + out + " " + textures, &err), 0) << err;
  EXPECT_TRUE(fs::is_directory(m_dir / "out_textures"));
  EXPECT_FALSE(fs::exists(m_dir / "out_textures/00"));
}

// A team battle's tree: each group line's kind is its phase group's side (0 neutral, 1 the first
// team, 2 the second), the groups without a line neutral; the units keep their groups.
TEST_F(TextTools, TheGroupLinesGiveTheirPhaseGroupsTheirKinds) {
  Save("tree.txt",
       "group 1 2\nunit 0 1 0 500 0 0 0\ngroup 2\ngroup 3 1\nunit 0 3 0 500 3000 0 180\nunit 3 2 0 0 0 0 0\n");
  std::string err;
  ASSERT_EQ(Run("--tree " + (m_dir / "tree.txt").string() + " " + (m_dir / "tree.bin").string(), &err), 0) << err;
  std::ifstream in(m_dir / "tree.bin", std::ios::binary);
  const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ORV::COrv7MissionDataTree t;
  ASSERT_TRUE(t.LoadFromItem(image.data(), static_cast<uint32_t>(image.size())));
  ASSERT_EQ(t.GetGroupCount(), 4u);
  const uint8_t auKinds[] = {0, 2, 0, 1};
  for (uint32_t g = 0; g < 4; ++g) {
    ASSERT_GE(t.ValueBytes(t.GetGroup(g)->pValue), 6u);
    EXPECT_EQ(t.GetGroup(g)->pValue[5], auKinds[g]) << "group " << g;
  }
  const ORV::MissionUnitListView* pList = t.GetUnitList();
  ASSERT_NE(pList, nullptr);
  ASSERT_EQ(pList->pValue[0], 3);
  const uint8_t auGroups[] = {1, 3, 2};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pList->pUnits[i].pValue[87], auGroups[i]) << "unit " << i;
}

// The HUD layout takes the radar's map image (the terrain importer's pack and image block) as its
// texture set's one texture; a pack or block it cannot read (missing, empty) is refused with their
// names, and the layout written before stays.
TEST_F(TextTools, TheHudLayoutTakesTheRadarMapOrRefusesWhatItCannotRead) {
  const std::string out = (m_dir / "hud").string();
  std::string err;
  ASSERT_EQ(Run("--hud " + out, &err), 0) << err;
  EXPECT_FALSE(fs::exists(m_dir / "hud/00/02/01"));
  Save("radar.qtxr", "pack");
  Save("empty.qtxd", "");
  for (const char* data : {"empty.qtxd", "missing.qtxd"}) {
    SCOPED_TRACE(data);
    EXPECT_NE(Run("--hud " + out + " " + (m_dir / "radar.qtxr").string() + " " + (m_dir / data).string(), &err), 0);
    EXPECT_NE(err.find("missiontable: cannot read the radar map"), std::string::npos) << err;
    EXPECT_NE(err.find(data), std::string::npos) << err;
    EXPECT_TRUE(fs::exists(m_dir / "hud/00/02/00"));
  }
  Save("radar.qtxd", "image");
  ASSERT_EQ(Run("--hud " + out + " " + (m_dir / "radar.qtxr").string() + " " + (m_dir / "radar.qtxd").string(), &err),
            0)
      << err;
  std::ifstream set(m_dir / "hud/00/02/00", std::ios::binary);
  char header[8] = {};
  set.read(header, 8);
  EXPECT_EQ(std::string(header, 4), "UIID");
  EXPECT_EQ(header[4], 1);  // one texture
  EXPECT_EQ(fs::file_size(m_dir / "hud/00/02/01"), 4u);
  EXPECT_EQ(fs::file_size(m_dir / "hud/00/02/02"), 5u);
}

}  // namespace
