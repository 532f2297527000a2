// Tells which draw order a request went to: a scene opens with a marker callback in each order
// (opaque 'O', far 'F', sorted 'S' first by key, near 'N'), probes log 'X' when they execute,
// and closing the scene answers the marker that ran last before each probe.
#pragma once
#include <new>
#include <string>

#include "engine/draw/Request.h"
#include "engine/draw/RequestManager.h"
#include "engine/frontend/QxFrontEnd.h"
#include "engine/frontend/SpriteRequests.h"

namespace orderprobe {

inline std::string& Log() {
  static std::string s;
  return s;
}
inline void Mark(IDirect3DDevice9*, void* p) { Log().push_back(static_cast<char>(reinterpret_cast<intptr_t>(p))); }
inline void Executed(const QX::Draw::IRequestBase*) { Log().push_back('X'); }

class Probe final : public QX::Draw::RequestBase {
public:
  int32_t Execute() override {
    Log().push_back('X');
    return 0;
  }
};

inline Probe* NewProbe() {
  void* p = nullptr;
  QX::Draw::QxDrawAllocRequest(sizeof(Probe), &p);
  return new (p) Probe;
}

inline void OpenScene() {
  Log().clear();
  QX::Draw::ExecutedRequestObserver().store(&Executed);
  QxDrawBeginScene();
  QxDrawPushCallbackOpaque(Mark, reinterpret_cast<void*>('O'));
  QxDrawPushCallbackFar(Mark, reinterpret_cast<void*>('F'));
  QxDrawPushCallbackSorted(Mark, reinterpret_cast<void*>('S'), -1e30f);
  QxDrawPushCallbackNear(Mark, reinterpret_cast<void*>('N'));
}

// The order of each probe, in execution order ("O", "FS", ...).
inline std::string CloseScene() {
  QxDrawEndScene();
  QxSystemPresent();
  QxDrawWaitIdle();
  QX::Draw::ExecutedRequestObserver().store(nullptr);
  std::string out;
  char last = '-';
  for (char c : Log()) {
    if (c == 'X') out.push_back(last);
    else last = c;
  }
  return out;
}

}  // namespace orderprobe
