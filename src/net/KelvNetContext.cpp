/*
 * Keeps one state record per Steam user in a map guarded by a lock, with a per-thread cache in
 * front so that repeated calls under the same user take no lock. The refusal counters and the
 * debug flag word belong to the current user's record, while the tick source is one pointer for
 * the whole process. Steam's current user must therefore be set before a call that is meant for
 * that machine.
 */
#include "net/KelvNetContext.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "net/KelvNetUtil.h"
#include "steam/content.h"

namespace KELV {

namespace {

std::mutex g_contextLock;
std::map<uint64_t, std::unique_ptr<SKelvNetContext>>& Contexts() {
  // The map is allocated once and never deleted, so no static destructor at exit can free records
  // that cached pointers still name.
  static auto* p = new std::map<uint64_t, std::unique_ptr<SKelvNetContext>>();
  return *p;
}
PFN_KELV_TICK g_pfnTick = nullptr;

}  // namespace

namespace {

// A context, once made, lives as long as the process (a reset clears it in place), so each
// thread keeps the one it found last and looks again only when the user changes.
thread_local uint64_t t_nUser = 0;
thread_local SKelvNetContext* t_pContext = nullptr;

[[gnu::noinline]] SKelvNetContext& FindContext(uint64_t nUser) {
  std::lock_guard<std::mutex> lock(g_contextLock);
  auto& map = Contexts();
  auto it = map.find(nUser);
  if (it == map.end()) {
    auto p = std::make_unique<SKelvNetContext>();
    p->nUser = nUser;
    it = map.emplace(nUser, std::move(p)).first;
  }
  t_nUser = nUser;
  t_pContext = it->second.get();
  return *it->second;
}

}  // namespace

SKelvNetContext& KelvNetContext() {
  ISteamUser* pUser = SteamUser();
  const uint64_t nUser = pUser != nullptr ? pUser->GetSteamID() : 0;
  // The pointer test is needed because 0 is both the start value of t_nUser and the key used when
  // there is no SteamUser.
  if (t_pContext != nullptr && t_nUser == nUser) return *t_pContext;
  return FindContext(nUser);
}

void KelvNetResetContexts() {
  std::lock_guard<std::mutex> lock(g_contextLock);
  // Assigning in place keeps each record's address, which other threads may have cached; the
  // assignment zeroes nUser, so it is put back from the key.
  for (auto& [nUser, p] : Contexts()) {
    *p = SKelvNetContext();
    p->nUser = nUser;
  }
}

void KelvNetRefuse(uint64_t nFrom, int32_t nMember, const char* pszReason) {
  SKelvNetContext& c = KelvNetContext();
  ++c.nRefused;
  SKelvNetContext::SRefusal* pRow = nullptr;
  for (int32_t i = 0; i < c.nRefusalRows && pRow == nullptr; ++i)
    if (c.aRefusal[i].nFrom == nFrom && std::strcmp(c.aRefusal[i].pszReason, pszReason) == 0) pRow = &c.aRefusal[i];
  if (pRow == nullptr) {
    // The 32nd pair finds row 31 with a null reason and fills it; a 33rd finds it filled and only
    // adds to its count.
    if (c.nRefusalRows < SKelvNetContext::kRefusalRows) ++c.nRefusalRows;
    pRow = &c.aRefusal[c.nRefusalRows - 1];
    if (pRow->pszReason == nullptr || c.nRefusalRows < SKelvNetContext::kRefusalRows) *pRow = {nFrom, pszReason, 0};
  }
  const uint64_t n = ++pRow->nCount;
  // Zero just for powers of two: 4 & 3 is 0 and reports, 6 & 5 is 4 and stays silent.
  if ((n & (n - 1)) == 0)
    std::fprintf(stderr, "online: refused %llu packets from member %d user %016llx (%s)\n",
                 static_cast<unsigned long long>(n), nMember, static_cast<unsigned long long>(nFrom), pszReason);
}

uint64_t KelvNetRefusedCount(const char* pszReason) {
  const SKelvNetContext& c = KelvNetContext();
  if (pszReason == nullptr) return c.nRefused;
  uint64_t n = 0;
  for (int32_t i = 0; i < c.nRefusalRows; ++i)
    if (std::strcmp(c.aRefusal[i].pszReason, pszReason) == 0) n += c.aRefusal[i].nCount;
  return n;
}

void KelvSetTickSource(PFN_KELV_TICK pfn) { g_pfnTick = pfn; }

uint32_t KelvTickMs() { return g_pfnTick != nullptr ? g_pfnTick() : uint32_t(KelvTickMs64()); }

}  // namespace KELV

uint32_t& KelvDebugFlagWord() { return KELV::KelvNetContext().nDebugFlags; }
