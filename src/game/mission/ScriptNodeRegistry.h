// The mission script's named nodes and node links, in 20 sets: one per objective state (0 to 18)
// and set 19 for nodes common to every state. Lookups search the set of the current objective,
// then set 19. Build groups each set's links into link groups (the connected pieces of its
// network) once and locks the registry. Header only, so that the objects that walk can use it
// without the script layer.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Clock.h"
#include "core/NameHash.h"
#include "core/math/Vector.h"
#include "game/mission/GunnerMissionControl.h"

class COrv7MissionManager;
extern COrv7MissionManager* g_pMissionManager;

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
  int32_t m_nGroup = -1;  // nodes link only within one group number
};

class COrv7ScriptNodeRegistry {
public:
  static constexpr int32_t kSets = 20;
  static constexpr int32_t kCommonSet = 19;
  // The registration set while an objective outside -1..19 was given.
  static constexpr int32_t kNoSet = -2;
  // What a script may register in all sets together; more is not added.
  static constexpr size_t kMaxNodes = 65536;
  static constexpr size_t kMaxLinks = 65536;
  struct Link {
    char szFirst[COrv7ScriptNode::kNameSize];
    char szSecond[COrv7ScriptNode::kNameSize];
    COrv7ScriptNode* pFirst;   // resolved by Build
    COrv7ScriptNode* pSecond;
    const COrv7ScriptNode* Other(const COrv7ScriptNode* pNode) const { return pFirst == pNode ? pSecond : pFirst; }
  };
  // A connected piece of a set's network: its nodes in the order they joined, each with the
  // links through which it joined or was joined.
  struct LinkGroup {
    struct Entry {
      COrv7ScriptNode* pNode;
      std::vector<const Link*> links;
    };
    std::vector<Entry> entries;
    const Entry* Find(const COrv7ScriptNode* pNode) const {
      const auto it = index.find(pNode);
      return it == index.end() ? nullptr : &entries[it->second];
    }
    Entry* Find(const COrv7ScriptNode* pNode) {
      const auto it = index.find(pNode);
      return it == index.end() ? nullptr : &entries[it->second];
    }
    void Add(COrv7ScriptNode* pNode, const Link* pLink) {
      index.emplace(pNode, entries.size());
      entries.push_back({pNode, {pLink}});
    }
    // Each node's place in the entries.
    std::unordered_map<const COrv7ScriptNode*, size_t> index;
  };

  // The objective whose set lookups search first: the gunner mission control's; -1 (the common
  // set only) while a mission manager runs without one; 0 without a mission manager.
  static int32_t CurrentObjective() {
    if (const COrv7GunnerMissionControl* p = COrv7GunnerMissionControl::GetCurrent()) return p->GetObjectiveNumber();
    return g_pMissionManager ? -1 : 0;
  }

  // The set nodes and links go to: objective 0..19, or -1 for the common set; while another
  // value is set nothing is registered.
  void SetRegistrationSet(int32_t nObjective) {
    m_nObjective = nObjective >= -1 && nObjective < kSets ? nObjective : kNoSet;
  }
  int32_t GetRegistrationSet() const { return m_nObjective; }
  void SetUnitTag(NameHash uUnit) {
    if (!m_bBuilt) m_uUnit = uUnit;
  }
  NameHash GetUnitTag() const { return m_uUnit; }
  // The walker's search sets the tag even once built, and clears it after.
  void ForceUnitTag(NameHash uUnit) { m_uUnit = uUnit; }
  // Null (nothing added) once built, for a name of 64 characters or more, a position or angle
  // that is not finite, or with kMaxNodes registered.
  COrv7ScriptNode* AddNode(const char* pszName, float fX, float fY, float fZ, float fAngle) {
    if (m_bBuilt || m_nObjective == kNoSet || m_nNodes >= kMaxNodes) return nullptr;
    if (!pszName) pszName = "";
    if (std::strlen(pszName) >= COrv7ScriptNode::kNameSize) return nullptr;
    if (!std::isfinite(fX) || !std::isfinite(fY) || !std::isfinite(fZ) || !std::isfinite(fAngle)) return nullptr;
    COrv7ScriptNode& node = m_aNodes[CurrentSet()].emplace_back();
    std::snprintf(node.m_szName, sizeof(node.m_szName), "%s", pszName);
    node.m_uName = CalcCrc32(pszName);
    node.m_vPosition = {fX, fY, fZ, 1.0f};
    node.m_vRotation = {0.0f, fAngle, 0.0f, 0.0f};
    node.m_uUnit = m_uUnit;
    ++m_nNodes;
    return &node;
  }
  // False once built, when either name has 64 characters or more, or with kMaxLinks registered.
  bool AddLink(const char* pszFirst, const char* pszSecond) {
    if (m_bBuilt || m_nObjective == kNoSet || !pszFirst || !pszSecond || m_nLinks >= kMaxLinks) return false;
    if (std::strlen(pszFirst) >= COrv7ScriptNode::kNameSize || std::strlen(pszSecond) >= COrv7ScriptNode::kNameSize)
      return false;
    Link& link = m_aLinks[CurrentSet()].emplace_back();
    std::snprintf(link.szFirst, sizeof(link.szFirst), "%s", pszFirst);
    std::snprintf(link.szSecond, sizeof(link.szSecond), "%s", pszSecond);
    link.pFirst = link.pSecond = nullptr;
    ++m_nLinks;
    return true;
  }
  // In the objective's set (none below 0), then in the common set.
  COrv7ScriptNode* FindNode(NameHash uName, int32_t nObjective) {
    if (nObjective >= 0 && nObjective < kSets)
      for (COrv7ScriptNode& n : m_aNodes[nObjective])
        if (n.m_uName == uName) return &n;
    for (COrv7ScriptNode& n : m_aNodes[kCommonSet])
      if (n.m_uName == uName) return &n;
    return nullptr;
  }
  // By the node's name, in the current objective's set, then in the common set; null for none.
  COrv7ScriptNode* FindNodeByName(const char* pszName) {
    return pszName ? FindNode(CalcCrc32(pszName), CurrentObjective()) : nullptr;
  }
  // The first of that name in sets 0 to 19.
  COrv7ScriptNode* FindNodeInAnySet(NameHash uName) {
    for (std::deque<COrv7ScriptNode>& set : m_aNodes)
      for (COrv7ScriptNode& n : set)
        if (n.m_uName == uName) return &n;
    return nullptr;
  }
  // The nearest node (squared 3D distance, the first of equal ones) that passes the unit filter:
  // in the objective's set, else in the common set.
  COrv7ScriptNode* FindNearestNode(const zylib::Vector4& p, int32_t nObjective) {
    COrv7ScriptNode* pNode = nObjective >= 0 && nObjective < kSets ? NearestIn(nObjective, p) : nullptr;
    return pNode ? pNode : NearestIn(kCommonSet, p);
  }
  // Of the nodes with a dying type whose dying area holds the point, the last one: in the
  // objective's set, else in the common set.
  COrv7ScriptNode* FindDyingAreaNode(const zylib::Vector4& p, int32_t nObjective) {
    COrv7ScriptNode* pNode = nObjective >= 0 && nObjective < kSets ? DyingAreaIn(nObjective, p) : nullptr;
    return pNode ? pNode : DyingAreaIn(kCommonSet, p);
  }
  // Every node that passes the unit filter within the radius: the objective's set, then the common
  // set.
  void CollectNodesInRadius(const zylib::Vector4& p, float fRadius, int32_t nObjective,
                            std::vector<COrv7ScriptNode*>* pOut) {
    pOut->clear();
    const auto collect = [&](int32_t nSet) {
      for (COrv7ScriptNode& n : m_aNodes[nSet]) {
        const float dx = n.m_vPosition.x - p.x, dy = n.m_vPosition.y - p.y, dz = n.m_vPosition.z - p.z;
        if (PassesUnit(n) && dx * dx + dy * dy + dz * dz < fRadius * fRadius) pOut->push_back(&n);
      }
    };
    if (nObjective >= 0 && nObjective < kSets) collect(nObjective);
    collect(kCommonSet);
  }
  // The first link group holding the node (or both nodes): in the objective's set, else in the
  // common set; null when none.
  const LinkGroup* FindGroupOfNodes(const COrv7ScriptNode* pA, const COrv7ScriptNode* pB, int32_t nObjective) const {
    const LinkGroup* pGroup = nObjective >= 0 && nObjective < kSets ? GroupIn(nObjective, pA, pB) : nullptr;
    return pGroup ? pGroup : GroupIn(kCommonSet, pA, pB);
  }
  const LinkGroup* FindGroupOfNode(const COrv7ScriptNode* pNode, int32_t nObjective) const {
    return FindGroupOfNodes(pNode, pNode, nObjective);
  }
  // Groups the links of every set that has any, then clears the unit tag. Nothing once built;
  // LoadMissionScript marks it built afterwards (SetBuilt).
  void Build() {
    if (m_bBuilt) return;
    ORV::Util::COrv7ElapsedTimer timer("PathBuild");
    // The first node of each name in sets 0 to 19, as FindNodeInAnySet finds it.
    std::unordered_map<NameHash, COrv7ScriptNode*> byName;
    for (std::deque<COrv7ScriptNode>& set : m_aNodes)
      for (COrv7ScriptNode& n : set) byName.emplace(n.m_uName, &n);
    for (int32_t s = 0; s < kSets; ++s)
      if (!m_aLinks[s].empty()) GroupLinks(s, byName);
    m_uUnit = 0;
  }
  void SetBuilt() { m_bBuilt = true; }
  bool IsBuilt() const { return m_bBuilt; }
  // Empties every set and unlocks the registry; the generation counts the resets, so that those
  // who hold its nodes see them go.
  uint32_t GetGeneration() const { return m_uGeneration; }
  void Reset() {
    ++m_uGeneration;
    for (int32_t s = 0; s < kSets; ++s) {
      m_aGroups[s].clear();
      m_aNodes[s].clear();
      m_aLinks[s].clear();
    }
    m_nObjective = -1;
    m_uUnit = 0;
    m_bBuilt = false;
    m_nNodes = m_nLinks = 0;
  }
  const std::deque<Link>& GetLinks(int32_t nSet) const { return m_aLinks[SetIndex(nSet)]; }
  const std::deque<COrv7ScriptNode>& GetNodes(int32_t nSet) const { return m_aNodes[SetIndex(nSet)]; }
  const std::vector<LinkGroup>& GetGroups(int32_t nSet) const { return m_aGroups[SetIndex(nSet)]; }

  // The first route through the group from the entry to the goal: depth first, links in order
  // (the route found is the first, not the shortest); false when none. The search keeps its own
  // stack, so a long chain of script nodes cannot exhaust the thread's.
  static bool FindRoute(const LinkGroup& group, const COrv7ScriptNode* pGoal, const LinkGroup::Entry* pEntry,
                        std::vector<const LinkGroup::Entry*>* pVisited, std::vector<const COrv7ScriptNode*>* pRoute) {
    struct Frame {
      const LinkGroup::Entry* pEntry;
      size_t nNext;
    };
    std::vector<Frame> stack;
    std::unordered_set<const LinkGroup::Entry*> seen(pVisited->begin(), pVisited->end());
    // 1: the goal is reached from this entry; 0: a dead end; -1: its links are to be searched.
    const auto enter = [&](const LinkGroup::Entry* e) -> int {
      if (!e || !seen.insert(e).second) return 0;
      pVisited->push_back(e);
      pRoute->push_back(e->pNode);
      if (e->pNode == pGoal) return 1;
      for (const Link* pLink : e->links)
        if (pLink->Other(e->pNode) == pGoal) {
          pRoute->push_back(pGoal);
          return 1;
        }
      stack.push_back({e, 0});
      return -1;
    };
    int r = enter(pEntry);
    if (r >= 0) return r == 1;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.nNext >= f.pEntry->links.size()) {
        pRoute->pop_back();
        stack.pop_back();
        continue;
      }
      const Link* pLink = f.pEntry->links[f.nNext++];
      r = enter(group.Find(pLink->Other(f.pEntry->pNode)));
      if (r == 1) return true;
    }
    return false;
  }

private:
  static int32_t SetIndex(int32_t nSet) { return nSet < 0 || nSet >= kSets ? kCommonSet : nSet; }
  int32_t CurrentSet() const { return m_nObjective < 0 ? kCommonSet : m_nObjective; }
  bool PassesUnit(const COrv7ScriptNode& n) const { return m_uUnit == 0 || n.m_uUnit == 0 || n.m_uUnit == m_uUnit; }
  COrv7ScriptNode* NearestIn(int32_t nSet, const zylib::Vector4& p) {
    COrv7ScriptNode* pBest = nullptr;
    float fBest = 0.0f;
    for (COrv7ScriptNode& n : m_aNodes[nSet]) {
      if (!PassesUnit(n)) continue;
      const float dx = n.m_vPosition.x - p.x, dy = n.m_vPosition.y - p.y, dz = n.m_vPosition.z - p.z;
      const float d2 = dx * dx + dy * dy + dz * dz;
      if (!pBest || d2 < fBest) {
        pBest = &n;
        fBest = d2;
      }
    }
    return pBest;
  }
  COrv7ScriptNode* DyingAreaIn(int32_t nSet, const zylib::Vector4& p) {
    COrv7ScriptNode* pFound = nullptr;
    for (COrv7ScriptNode& n : m_aNodes[nSet]) {
      if (n.m_nDyingType == 0) continue;
      const float dx = n.m_vPosition.x - p.x, dy = n.m_vPosition.y - p.y, dz = n.m_vPosition.z - p.z;
      if (dx * dx + dy * dy + dz * dz < n.m_fDyingAreaSize * n.m_fDyingAreaSize && n.m_fDyingAreaSize > 0.0f)
        pFound = &n;
    }
    return pFound;
  }
  const LinkGroup* GroupIn(int32_t nSet, const COrv7ScriptNode* pA, const COrv7ScriptNode* pB) const {
    for (const LinkGroup& g : m_aGroups[nSet])
      if (g.Find(pA) && g.Find(pB)) return &g;
    return nullptr;
  }
  // Adds the link to the group when one of its nodes is in it and it does not repeat a link of
  // those nodes.
  static bool TryAdd(LinkGroup& group, const Link* pLink) {
    LinkGroup::Entry* pA = group.Find(pLink->pFirst);
    LinkGroup::Entry* pB = group.Find(pLink->pSecond);
    if (!pA && !pB) return false;
    if (pA && pB) {
      for (const Link* p : pA->links)
        if (p->pFirst == pLink->pSecond || p->pSecond == pLink->pSecond) return false;
      for (const Link* p : pB->links)
        if (p->pFirst == pLink->pFirst || p->pSecond == pLink->pFirst) return false;
    }
    if (pA) pA->links.push_back(pLink);
    if (pB) pB->links.push_back(pLink);
    // Appending may move the entries: only after both lists took the link.
    if (!pA) group.Add(pLink->pFirst, pLink);
    if (!pB) group.Add(pLink->pSecond, pLink);
    return true;
  }
  void GroupLinks(int32_t nSet, const std::unordered_map<NameHash, COrv7ScriptNode*>& byName) {
    const auto find = [&byName](const char* pszName) {
      const auto it = byName.find(CalcCrc32(pszName));
      return it == byName.end() ? nullptr : it->second;
    };
    std::vector<const Link*> pending;
    for (Link& link : m_aLinks[nSet]) {
      link.pFirst = find(link.szFirst);
      link.pSecond = find(link.szSecond);
      if (link.pFirst && link.pSecond && link.pFirst != link.pSecond && link.pFirst->m_nGroup == link.pSecond->m_nGroup)
        pending.push_back(&link);
    }
    std::unordered_set<const Link*> accepted;
    const auto dropAccepted = [&accepted](std::vector<const Link*>& list) {
      size_t nKept = 0;
      for (const Link* p : list)
        if (!accepted.count(p)) list[nKept++] = p;
      list.resize(nKept);
    };
    size_t nFirst = 0;  // pending[nFirst..] are still pending
    while (nFirst < pending.size()) {
      const Link* pFirst = pending[nFirst++];
      LinkGroup& group = m_aGroups[nSet].emplace_back();
      group.Add(pFirst->pFirst, pFirst);
      group.Add(pFirst->pSecond, pFirst);
      std::vector<const Link*> work(pending.begin() + static_cast<std::ptrdiff_t>(nFirst), pending.end());
      accepted.clear();
      for (int32_t nPass = 0; nPass < 5 && !work.empty(); ++nPass) {
        const size_t nBefore = accepted.size();
        const bool bForward = (nPass % 2) == 0;
        for (size_t k = 0; k < work.size(); ++k) {
          const Link* p = work[bForward ? k : work.size() - 1 - k];
          if (TryAdd(group, p)) accepted.insert(p);
        }
        if (accepted.size() == nBefore) break;  // a pass that takes nothing leaves the rest as it is
        dropAccepted(work);
      }
      if (accepted.empty()) continue;
      pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(nFirst));
      nFirst = 0;
      dropAccepted(pending);
    }
  }

  // Deques: a node or link keeps its address while others are added.
  std::deque<COrv7ScriptNode> m_aNodes[kSets];
  std::deque<Link> m_aLinks[kSets];
  std::vector<LinkGroup> m_aGroups[kSets];
  int32_t m_nObjective = -1;
  NameHash m_uUnit = 0;
  bool m_bBuilt = false;
  uint32_t m_uGeneration = 0;
  size_t m_nNodes = 0;
  size_t m_nLinks = 0;
};
