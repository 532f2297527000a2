/*
 * Collects a script's nodes and links into the set chosen by SetObjectivesGroup and finds nodes by
 * name hash. Adding works only until Build; after that the vectors no longer grow, so node
 * pointers stay valid as long as the registry.
 */
#include "script/ScriptNodeRegistry.h"

#include <cmath>
#include <cstdio>
#include <cstring>

void COrv7ScriptNodeRegistry::SetObjectivesGroup(int32_t nObjective) {
  // The range check keeps CurrentSet inside the arrays; 19 selects the same set as -1.
  if (nObjective >= -1 && nObjective < kSets) m_nObjective = nObjective;
}

COrv7ScriptNode* COrv7ScriptNodeRegistry::AddNode(const char* pszName, float fX, float fY, float fZ, float fAngle) {
  if (m_bBuilt) return nullptr;
  if (!pszName) pszName = "";
  if (std::strlen(pszName) >= COrv7ScriptNode::kNameSize) return nullptr;
  if (!std::isfinite(fX) || !std::isfinite(fY) || !std::isfinite(fZ) || !std::isfinite(fAngle)) return nullptr;
  std::vector<COrv7ScriptNode>& set = m_aNodes[CurrentSet()];
  // The returned pointer holds only until the next node goes into the same set, as the vector may
  // move its elements.
  COrv7ScriptNode& node = set.emplace_back();
  std::snprintf(node.m_szName, sizeof(node.m_szName), "%s", pszName);
  node.m_uName = CalcCrc32(pszName);
  node.m_vPosition = {fX, fY, fZ, 1.0f};
  node.m_vRotation = {0.0f, fAngle, 0.0f, 0.0f};
  node.m_uUnit = m_uUnit;
  return &node;
}

bool COrv7ScriptNodeRegistry::AddLink(const char* pszFirst, const char* pszSecond) {
  if (m_bBuilt || !pszFirst || !pszSecond) return false;
  if (std::strlen(pszFirst) >= COrv7ScriptNode::kNameSize || std::strlen(pszSecond) >= COrv7ScriptNode::kNameSize)
    return false;
  Link link{};
  std::snprintf(link.szFirst, sizeof(link.szFirst), "%s", pszFirst);
  std::snprintf(link.szSecond, sizeof(link.szSecond), "%s", pszSecond);
  // The names are stored without a lookup, so a link may come before its nodes.
  m_aLinks[CurrentSet()].push_back(link);
  return true;
}

COrv7ScriptNode* COrv7ScriptNodeRegistry::FindNode(NameHash uName, int32_t nObjective) {
  // For -1 or 20 only the common set is searched. A node of the objective hides a common one of
  // the same name, and among equals in one set the first added wins.
  if (nObjective >= 0 && nObjective < kSets) {
    for (COrv7ScriptNode& n : m_aNodes[nObjective])
      if (n.m_uName == uName) return &n;
  }
  for (COrv7ScriptNode& n : m_aNodes[kCommonSet])
    if (n.m_uName == uName) return &n;
  return nullptr;
}

COrv7ScriptNode* COrv7ScriptNodeRegistry::FindNodeInAnySet(NameHash uName) {
  for (std::vector<COrv7ScriptNode>& set : m_aNodes)
    for (COrv7ScriptNode& n : set)
      if (n.m_uName == uName) return &n;
  return nullptr;
}
