/*
 * Implements the script's loader class and the delivery of load events. LoadClip asks the sprite
 * to load with this loader as the listener, then sends the start event, or the error event if the
 * sprite refuses. The Notify functions are static and take the listener as a plain Object, so they
 * also serve loads whose listener is no loader. Each fills its own arguments from index 1 and
 * leaves index 0 to Dispatch, which puts the target there.
 */
#include "vexil/builtin/MovieClipLoader.h"

#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Sprite.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"
#include "vexil/builtin/Listeners.h"

namespace vexil {

const ValueType* MovieClipLoaderType() {
  static ClassTable t(kTypeMovieClipLoader);
  return &t.table;
}

namespace as20 {

namespace {
// Walks the type's base chain and compares table addresses, so an object of a derived type counts
// as a loader too; null gives null.
MovieClipLoader* AsLoader(Object* p) {
  for (const ValueType* t = p ? p->Type() : nullptr; t; t = t->pBase)
    if (t == MovieClipLoaderType()) return static_cast<MovieClipLoader*>(p);
  return nullptr;
}

// Step 1 and 2 of every event: the target's script value first, then the event's atom.
void Dispatch(InterpreterContext* c, Object* pLoader, Sprite* pTarget, const char* pEvent, Value* pArgs, int nArgs) {
  if (!pLoader) return;
  // Writes to pArgs[0], so callers must pass an array of at least one element even when they have
  // nothing to add. A null target leaves the default Value there.
  pArgs[0] = pTarget ? GetScriptObject(c, pTarget) : Value();
  const InternedName* pName = c->Names().Intern(pEvent);
  if (!pName) return;
  if (MovieClipLoader* l = AsLoader(pLoader)) {
    BroadcastToListeners(c, l->Listeners(), pName, pArgs, nArgs);
    return;
  }
  // A plain listener object of a clip's own load.
  const Value self = ValueFromObject(pLoader);
  const Value callable = GetMemberOfValue(c, self, pName);
  Value result;
  CallValue(c, callable, self, pArgs, nArgs, result);
}
}  // namespace

MovieClipLoader::MovieClipLoader(const ObjectCreateInfo& info)
    : Object(info), m_listeners(PoolAllocator<Value>(info.pContext->Memory())) {}

// The list is swapped out first, so m_listeners is already empty when the old entries are
// released; that happens at the end of the scope, after the base class has cleared its own
// references.
void MovieClipLoader::ClearReferences() {
  ListenerVector old(PoolAllocator<Value>(m_pContext->Memory()));
  old.swap(m_listeners);
  Object::ClearReferences();
}

void MovieClipLoader::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  // Must cover the same entries that ClearReferences drops; a reference held but not visited would
  // be unknown to the visitor.
  for (Value& e : m_listeners) v.VisitValue(e);
}

bool MovieClipLoader::AddListener(Object* p) {
  // Null is refused here, so unlike the key and mouse lists this one never holds the empty entry.
  if (!p || m_bCleared) return false;
  NoteIfOutside(m_pContext, p);
  // The vexil:: qualifier is needed because the member of the same name hides the free function.
  return vexil::AddListener(m_listeners, ListenerValue(p));
}

bool MovieClipLoader::RemoveListener(Object* p) { return p && vexil::RemoveListener(m_listeners, ListenerValue(p)); }

bool MovieClipLoader::LoadClip(const InternedName* pURL, Sprite* pTarget) {
  if (!pTarget) return false;
  // The sprite's load event holds this loader as its listener.
  if (!pURL || !pTarget->LoadMovie(pURL, this)) {
    // Kind 0 is "URLNotFound"; a null URL takes this path without asking the sprite.
    NotifyLoadError(m_pContext, this, pTarget, 0);
    return false;
  }
  NotifyLoadStart(m_pContext, this, pTarget);
  return true;
}

void MovieClipLoader::NotifyLoadStart(InterpreterContext* c, Object* pLoader, Sprite* pTarget) {
  Value args[1];
  Dispatch(c, pLoader, pTarget, "onLoadStart", args, 1);
}

void MovieClipLoader::NotifyLoadProgress(InterpreterContext* c, Object* pLoader, Sprite* pTarget, int32_t nLoaded,
                                         int32_t nTotal) {
  Value args[3];
  args[1].SetInteger(nLoaded);
  args[2].SetInteger(nTotal);
  Dispatch(c, pLoader, pTarget, "onLoadProgress", args, 3);
}

void MovieClipLoader::NotifyLoadComplete(InterpreterContext* c, Object* pLoader, Sprite* pTarget) {
  Value args[2];
  // The second argument is a constant 0 here, not a status taken from the load.
  args[1].SetInteger(0);
  Dispatch(c, pLoader, pTarget, "onLoadComplete", args, 2);
}

void MovieClipLoader::NotifyLoadInit(InterpreterContext* c, Object* pLoader, Sprite* pTarget) {
  Value args[1];
  Dispatch(c, pLoader, pTarget, "onLoadInit", args, 1);
}

void MovieClipLoader::NotifyLoadError(InterpreterContext* c, Object* pLoader, Sprite* pTarget, int nKind) {
  static const char* const kCodes[] = {"URLNotFound", "LoadNeverCompleted", "Unknown"};
  Value args[3];
  // A kind outside 0 to 2 falls back to index 2, so 7 is reported as "Unknown".
  const InternedName* pCode = c->Names().Intern(kCodes[nKind >= 0 && nKind < 3 ? nKind : 2]);
  // If interning fails, the argument keeps its default value and the event is still attempted.
  if (pCode) args[1].SetName(pCode);
  args[2].SetInteger(0);
  Dispatch(c, pLoader, pTarget, "onLoadError", args, 3);
}

}  // namespace as20

namespace {

using A = const Value*;

as20::MovieClipLoader* CastLoader(const Value& v) {
  return (IsOfType(v, MovieClipLoaderType()) && v.u.pObject) ? static_cast<as20::MovieClipLoader*>(v.u.pObject)
                                                              : nullptr;
}
// The sprite of a clip argument (only values of the clip type), or null.
Sprite* ClipArgument(A a, int n, int i) {
  MovieClip* m = i < n ? CastMovieClip(a[i]) : nullptr;
  return m ? m->GetSprite() : nullptr;
}

void LoaderNew(InterpreterContext* c, const Value&, A, int, Value& r) {
  // Neither this nor the arguments are used: the result is replaced by a fresh loader.
  r = NewMovieClipLoader(c);
}
void AddListenerNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  as20::MovieClipLoader* l = CastLoader(self);
  if (!l) return r.SetUndefined();
  r.SetBoolean(l->AddListener(ArgObject(a, n, 0)));
}
void RemoveListenerNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  as20::MovieClipLoader* l = CastLoader(self);
  if (!l) return r.SetUndefined();
  r.SetBoolean(l->RemoveListener(ArgObject(a, n, 0)));
}
void LoadClipNative(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  as20::MovieClipLoader* l = CastLoader(self);
  if (!l) return r.SetUndefined();
  // A missing URL argument is converted as undefined, so it goes on as whatever text that yields.
  // If the conversion gives null, pURL is null and LoadClip reports the error event.
  String* pText = ToString(c, n > 0 ? a[0] : UndefinedValue());
  const InternedName* pURL = pText ? StringIntern(pText) : nullptr;
  // The name is interned before the text is released, since StringIntern reads that text.
  Release(pText);
  r.SetBoolean(l->LoadClip(pURL, ClipArgument(a, n, 1)));
}
void UnloadClipNative(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (!CastLoader(self)) return r.SetUndefined();
  if (Sprite* s = ClipArgument(a, n, 0)) s->UnloadMovie();
  // Answers true even when the argument names no sprite and nothing was unloaded.
  r.SetBoolean(true);
}

const NativeMember kLoaderMembers[] = {
    {"addListener", nullptr, nullptr, FrameNative<AddListenerNative>},
    {"removeListener", nullptr, nullptr, FrameNative<RemoveListenerNative>},
    {"loadClip", nullptr, nullptr, FrameNative<LoadClipNative>},
    {"unloadClip", nullptr, nullptr, FrameNative<UnloadClipNative>},
};

}  // namespace

const NativeMember* MovieClipLoaderMembers(size_t* pCount) { return TableOf(kLoaderMembers, pCount); }
Value NewMovieClipLoader(InterpreterContext* c) { return MakeClassValue<as20::MovieClipLoader>(c, MovieClipLoaderType()); }
NativeCallback MovieClipLoaderConstructor() { return FrameNative<LoaderNew>; }

}  // namespace vexil
