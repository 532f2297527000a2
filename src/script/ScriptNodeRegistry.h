// The mission script's named nodes and node links, in 20 sets: one per objective state (0 to 19)
// and set 19 for nodes common to every state. Least form: route search over the links and the
// waypoint walker are not built; Build only closes the registry.
#pragma once
#include <cstdint>
#include <vector>

#include "core/NameHash.h"
#include "core/math/Vector.h"

class COrv7ScriptNode {
public:
  static constexpr uint32_t kNameSize = 64;

  char m_szName[kNameSize] = {};
  NameHash m_uName = 0;
  zylib::Vector4 m_vPosition = {0.0f, 0.0f, 0.0f, 1.0f};
  zylib::Vector4 m_vRotation = {0.0f, 0.0f, 0.0f, 0.0f};  // degrees
  int32_t m_nAttribute = 0;
  int32_t m_nDyingType = 0;
  float m_fDyingAreaSize = 2.0f;
  NameHash m_uAction = 0;
  NameHash m_uUnit = 0;
};

class COrv7ScriptNodeRegistry {
public:
  static constexpr int32_t kSets = 20;
  static constexpr int32_t kCommonSet = 19;
  struct Link {
    char szFirst[COrv7ScriptNode::kNameSize];
    char szSecond[COrv7ScriptNode::kNameSize];
  };

  // The set nodes and links go to: objective 0..19, or -1 for the common set; other values are
  // ignored.
  void SetObjectivesGroup(int32_t nObjective);
  int32_t GetObjectivesGroup() const { return m_nObjective; }
  void SetUnitTag(NameHash uUnit) {
    if (!m_bBuilt) m_uUnit = uUnit;
  }
  // Null (nothing added) once built, for a name of 64 characters or more, or a position or
  // angle that is not finite.
  COrv7ScriptNode* AddNode(const char* pszName, float fX, float fY, float fZ, float fAngle);
  // False once built or when either name has 64 characters or more.
  bool AddLink(const char* pszFirst, const char* pszSecond);
  // In the objective's set, then in the common set.
  COrv7ScriptNode* FindNode(NameHash uName, int32_t nObjective);
  // The first of that name in sets 0 to 19.
  COrv7ScriptNode* FindNodeInAnySet(NameHash uName);
  void Build() { m_bBuilt = true; }
  bool IsBuilt() const { return m_bBuilt; }
  const std::vector<Link>& GetLinks(int32_t nSet) const { return m_aLinks[nSet < 0 || nSet >= kSets ? kCommonSet : nSet]; }
  const std::vector<COrv7ScriptNode>& GetNodes(int32_t nSet) const {
    return m_aNodes[nSet < 0 || nSet >= kSets ? kCommonSet : nSet];
  }

private:
  int32_t CurrentSet() const { return m_nObjective < 0 ? kCommonSet : m_nObjective; }

  std::vector<COrv7ScriptNode> m_aNodes[kSets];
  std::vector<Link> m_aLinks[kSets];
  int32_t m_nObjective = -1;
  NameHash m_uUnit = 0;
  bool m_bBuilt = false;
};
