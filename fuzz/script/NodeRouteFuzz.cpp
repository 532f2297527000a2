// Node networks as mission scripts describe them: nodes, links, sets, unit tags and long names in
// any order, then the build, route searches and walks over the groups, and an emptied registry.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/NameHash.h"
#include "game/mission/ScriptNodeRegistry.h"
#include "game/mission/ScriptPathWalker.h"

namespace {

// Hands out the input byte by byte. Past the end, Byte yields 0 rather than failing, so an
// operation cut short still runs with zero operands.
struct Reader {
  const uint8_t* p;
  size_t n;
  bool More() const { return n > 0; }
  uint8_t Byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
};

// Only 24 names exist, so inputs often hit the same node twice: bytes 1 and 25 both give "n1".
std::string Name(uint8_t b) {
  char sz[8];
  std::snprintf(sz, sizeof(sz), "n%u", b % 24u);
  return sz;
}

// The byte is read as signed, giving -512 to 508 in steps of 4; 0xFF becomes -4.
float Coord(Reader& r) { return static_cast<float>(static_cast<int8_t>(r.Byte())) * 4.0f; }

using Registry = COrv7ScriptNodeRegistry;

// Links have no direction here: the pair matches whichever end was stored first.
bool Linked(const Registry::LinkGroup::Entry& e, const COrv7ScriptNode* pOther) {
  for (const Registry::Link* l : e.links)
    if ((l->pFirst == e.pNode && l->pSecond == pOther) || (l->pSecond == e.pNode && l->pFirst == pOther)) return true;
  return false;
}

void CheckGroups(const Registry& reg) {
  for (int32_t s = 0; s < Registry::kSets; ++s) {
    for (const Registry::LinkGroup& g : reg.GetGroups(s)) {
      for (size_t i = 0; i < g.entries.size(); ++i) {
        const Registry::LinkGroup::Entry& e = g.entries[i];
        if (!e.pNode || e.links.empty()) std::abort();
        for (size_t j = i + 1; j < g.entries.size(); ++j)
          if (g.entries[j].pNode == e.pNode) std::abort();
        for (const Registry::Link* l : e.links) {
          if (l->pFirst != e.pNode && l->pSecond != e.pNode) std::abort();
          // Rejects a link from a node to itself, and one whose far end has no entry in the same
          // group.
          if (l->pFirst == l->pSecond || !g.Find(l->Other(e.pNode))) std::abort();
          if (l->pFirst->m_nGroup != l->pSecond->m_nGroup) std::abort();
        }
      }
    }
  }
}

zylib::CZyLocator At(const zylib::Vector4& p) {
  zylib::CZyLocator l;
  l.m_mtxRotation.SetIdentity();
  l.m_vPosition = {p.x, p.y, p.z, 1.0f};
  return l;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader r{data, size};
  Registry reg;
  COrv7ScriptNode* pLast = nullptr;
  const size_t nOps = r.Byte() % 64u;
  for (size_t i = 0; i < nOps && r.More(); ++i) {
    switch (r.Byte() % 7u) {
      case 0: {
        const std::string name = Name(r.Byte());
        // The order of reads is fixed: x, then z, then the last argument, so an input replays
        // identically.
        const float x = Coord(r), z = Coord(r);
        if (COrv7ScriptNode* p = reg.AddNode(name.c_str(), x, 0.0f, z, Coord(r))) pLast = p;
        break;
      }
      case 1: {
        const std::string a = Name(r.Byte()), b = Name(r.Byte());
        reg.AddLink(a.c_str(), b.c_str());
        break;
      }
      // Covers -2 to 20, so negative set numbers are tried too.
      case 2: reg.SetRegistrationSet(static_cast<int32_t>(r.Byte() % 23u) - 2); break;
      // An even byte clears the tag and reads no name byte.
      case 3: reg.SetUnitTag(r.Byte() & 1 ? CalcCrc32(Name(r.Byte()).c_str()) : 0); break;
      case 4:
        // Without an accepted node no operand is consumed, and the next byte is taken as an
        // operation.
        if (pLast) {
          pLast->m_nDyingType = r.Byte() % 3;
          pLast->m_nGroup = static_cast<int32_t>(r.Byte() % 3u) - 1;
        }
        break;
      case 5: {
        // Names of 64 to 71 characters must be refused by both calls.
        const std::string name(64 + r.Byte() % 8u, 'x');
        if (reg.AddNode(name.c_str(), 0.0f, 0.0f, 0.0f, 0.0f) || reg.AddLink(name.c_str(), "n0")) std::abort();
        break;
      }
      default:
        if (reg.AddNode(Name(r.Byte()).c_str(), NAN, 0.0f, 0.0f, 0.0f)) std::abort();
        break;
    }
  }
  reg.Build();
  reg.SetBuilt();
  // Once marked as built, the registry must take neither nodes nor links.
  if (reg.AddNode("late", 0.0f, 0.0f, 0.0f, 0.0f) || reg.AddLink("n0", "n1")) std::abort();
  CheckGroups(reg);

  COrv7ScriptPathWalker::MissionRegistry() = &reg;
  {
    COrv7ScriptPathWalker walker(&reg);
    const size_t nWalks = r.Byte() % 8u;
    for (size_t w = 0; w < nWalks && r.More(); ++w) {
      zylib::Vector4 pos = {Coord(r), 0.0f, Coord(r), 1.0f};
      walker.Reset(pos);
      const COrv7ScriptNode* pGoal = reg.FindNodeInAnySet(CalcCrc32(Name(r.Byte()).c_str()));
      const NameHash uTag = r.Byte() & 1 ? CalcCrc32(Name(r.Byte()).c_str()) : 0;
      // Success must match whether the goal exists; a true result with an empty route is still
      // accepted below.
      if (walker.SetRouteToNode(At(pos), pGoal, uTag) != (pGoal != nullptr)) std::abort();
      const std::vector<const COrv7ScriptNode*>& route = walker.GetRoute();
      if (!route.empty() && route.back() != pGoal) std::abort();
      // Each leg of the route is a link of the group the route was searched in: the one that holds
      // its start and goal (another group may hold the ends of a leg without that link).
      const Registry::LinkGroup* g =
          route.empty() ? nullptr : reg.FindGroupOfNodes(route.front(), route.back(), Registry::CurrentObjective());
      // Writing k + 1 on the left avoids the unsigned wrap that size() - 1 would give on an empty
      // route.
      for (size_t k = 0; k + 1 < route.size(); ++k) {
        const Registry::LinkGroup::Entry* e = g ? g->Find(route[k]) : nullptr;
        if (!e || !Linked(*e, route[k + 1])) std::abort();
      }
      // The position jumps straight to each steering point, and the cap of 200 steps ends walks
      // that never become idle.
      for (int step = 0; step < 200 && !walker.IsIdle(); ++step) {
        walker.Step(0.1f, At(pos), 20.0f, 1.5f);
        const zylib::Vector4& s = walker.GetSteeringPoint();
        if (!std::isfinite(s.x) || !std::isfinite(s.z)) std::abort();
        pos = {s.x, 0.0f, s.z, 1.0f};
      }
      walker.FindDyingAreaNode(pos);
    }
    // Reset comes while the walker is alive: it must drop its target, next node and route, which
    // would otherwise point at nodes the registry gave up.
    reg.Reset();
    if (walker.GetTargetNode() || walker.GetNextNode() || !walker.GetRoute().empty()) std::abort();
  }
  // The registry is a local, so the shared pointer must be cleared before it goes out of scope.
  COrv7ScriptPathWalker::MissionRegistry() = nullptr;
  return 0;
}
