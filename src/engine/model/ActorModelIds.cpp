/*
 * Keeps a two-way table between item addresses and ids with a use count, so repeated acquires of
 * one address share an id. A single static table serves all callers, and each call holds its mutex
 * throughout. Both maps gain and lose an item together, which lets a release go from id to address
 * to count.
 */
#include "engine/model/ActorModelIds.h"

#include <mutex>
#include <unordered_map>

namespace ORV {

namespace {

struct Entry {
  uint32_t uId;
  uint32_t nCount;
};

struct IdMap {
  std::mutex lock;
  std::unordered_map<const void*, Entry> byItem;
  std::unordered_map<uint32_t, const void*> byId;
  uint32_t uNext = kActorModelIdFirst;
};

IdMap& Map() {
  static IdMap s_map;
  return s_map;
}

}  // namespace

uint32_t AcquireActorModelId(const void* pItem) {
  IdMap& m = Map();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byItem.find(pItem);
  if (it != m.byItem.end()) {
    ++it->second.nCount;
    return it->second.uId;
  }
  // Ids of forgotten items are not handed out again while another item still holds one.
  auto next = [](uint32_t u) { return u == 0xFFFFFFFFu ? kActorModelIdFirst : u + 1; };
  // The search starts after the last id given, so the first two items get 0x7A000000 and
  // 0x7A000001.
  uint32_t uId = m.uNext;
  while (m.byId.count(uId) != 0) uId = next(uId);
  m.uNext = next(uId);
  m.byItem.emplace(pItem, Entry{uId, 1});
  m.byId.emplace(uId, pItem);
  return uId;
}

bool ReleaseActorModelId(uint32_t uId) {
  IdMap& m = Map();
  std::lock_guard<std::mutex> g(m.lock);
  auto it = m.byId.find(uId);
  if (it == m.byId.end()) return false;
  auto e = m.byItem.find(it->second);
  if (--e->second.nCount != 0) return false;
  m.byItem.erase(e);
  m.byId.erase(it);
  return true;
}

uint32_t ActorModelIdCount() {
  IdMap& m = Map();
  std::lock_guard<std::mutex> g(m.lock);
  return static_cast<uint32_t>(m.byItem.size());
}

}  // namespace ORV
