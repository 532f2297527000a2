// The MovieClipLoader class: loads a movie into a clip through the sprite's load request and
// reports start, progress, completion, init and errors to its listener objects.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Object.h"
#include "vexil/PlayerState.h"

namespace vexil {

class Sprite;
struct NativeMember;

namespace as20 {

class MovieClipLoader : public Object {
public:
  explicit MovieClipLoader(const ObjectCreateInfo& info);
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;

  // The empty object, an object already listed or a full list: false.
  bool AddListener(Object* pListener);
  bool RemoveListener(Object* pListener);
  // False without a clip with a sprite (no event), or when the sprite refuses (the error event
  // "URLNotFound"); the start event on acceptance.
  bool LoadClip(const InternedName* pURL, Sprite* pTarget);
  const ListenerVector& Listeners() const { return m_listeners; }

  // The events for a load whose listener is pLoader: a loader's listeners receive them; any
  // other object receives them itself. Error kinds 0 "URLNotFound", 1 "LoadNeverCompleted",
  // 2 "Unknown".
  static void NotifyLoadStart(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget);
  static void NotifyLoadProgress(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget, int32_t nLoaded,
                                 int32_t nTotal);
  static void NotifyLoadComplete(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget);
  static void NotifyLoadInit(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget);
  static void NotifyLoadError(InterpreterContext* pContext, Object* pLoader, Sprite* pTarget, int nKind);

private:
  ListenerVector m_listeners;
};

}  // namespace as20

const ValueType* MovieClipLoaderType();
// A loader with the MovieClipLoader prototype; null when memory ran out.
Value NewMovieClipLoader(InterpreterContext* pContext);
const NativeMember* MovieClipLoaderMembers(size_t* pCount);
NativeCallback MovieClipLoaderConstructor();

}  // namespace vexil
