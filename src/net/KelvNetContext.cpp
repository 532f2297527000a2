#include "net/KelvNetContext.h"

#include <map>
#include <memory>
#include <mutex>

#include "net/KelvNetUtil.h"
#include "steam/content.h"

namespace KELV {

namespace {

std::mutex g_contextLock;
std::map<uint64_t, std::unique_ptr<SKelvNetContext>>& Contexts() {
  static auto* p = new std::map<uint64_t, std::unique_ptr<SKelvNetContext>>();
  return *p;
}
PFN_KELV_TICK g_pfnTick = nullptr;

}  // namespace

SKelvNetContext& KelvNetContext() {
  const uint64_t nUser = SteamUser() != nullptr ? SteamUser()->GetSteamID() : 0;
  std::lock_guard<std::mutex> lock(g_contextLock);
  auto& map = Contexts();
  auto it = map.find(nUser);
  if (it == map.end()) {
    auto p = std::make_unique<SKelvNetContext>();
    p->nUser = nUser;
    it = map.emplace(nUser, std::move(p)).first;
  }
  return *it->second;
}

void KelvNetResetContexts() {
  std::lock_guard<std::mutex> lock(g_contextLock);
  for (auto& [nUser, p] : Contexts()) {
    *p = SKelvNetContext();
    p->nUser = nUser;
  }
}

void KelvSetTickSource(PFN_KELV_TICK pfn) { g_pfnTick = pfn; }

uint32_t KelvTickMs() { return g_pfnTick != nullptr ? g_pfnTick() : uint32_t(KelvTickMs64()); }

}  // namespace KELV

uint32_t& KelvDebugFlagWord() { return KELV::KelvNetContext().nDebugFlags; }
