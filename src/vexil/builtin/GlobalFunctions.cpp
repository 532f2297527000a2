// The functions of the global object: number parsing and tests, timeline control of the current
// target, clip duplication by target, trace and ASSERT.
#include <cmath>
#include <cstdint>

#include "vexil/Interpreter.h"
#include "vexil/NativeFrame.h"
#include "vexil/Object.h"
#include "vexil/Sprite.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/Globals.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {
namespace {

using A = const Value*;

const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }

// The bytes of an atom or string value; false for other kinds.
bool TextOf(const Value& v, const char** ppText, uint32_t* pLength) {
  if (v.Code() == kTypeName && v.u.pName) {
    *ppText = v.u.pName->Text();
    *pLength = v.u.pName->Length();
    return true;
  }
  if (v.Code() == kTypeString && v.u.pObject) {
    const auto* s = static_cast<const String*>(v.u.pObject);
    *ppText = s->Text();
    *pLength = s->Length();
    return true;
  }
  return false;
}

int DigitValue(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'z') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
  return 99;
}

// The C library's integer reading over a counted text: white space, a sign, the radix prefix
// (radix 0: "0x" hexadecimal, a leading 0 octal), digits up to the first other character;
// clamped to 32 bits. A radix outside 0 and 2 to 36 reads 0.
int32_t ReadInteger(const char* p, uint32_t n, int32_t nRadix) {
  if (nRadix != 0 && (nRadix < 2 || nRadix > 36)) return 0;
  uint32_t i = 0;
  while (i < n && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool bNegative = false;
  if (i < n && (p[i] == '+' || p[i] == '-')) bNegative = p[i++] == '-';
  const bool bHexPrefix = i + 2 < n && p[i] == '0' && (p[i + 1] == 'x' || p[i + 1] == 'X') && DigitValue(p[i + 2]) < 16;
  if ((nRadix == 0 || nRadix == 16) && bHexPrefix) {
    nRadix = 16;
    i += 2;
  } else if (nRadix == 0) {
    nRadix = (i < n && p[i] == '0') ? 8 : 10;
  }
  int64_t v = 0;
  for (; i < n && DigitValue(p[i]) < nRadix; ++i) {
    v = v * nRadix + DigitValue(p[i]);
    // Past the clamp no later digit changes the answer.
    if (v > int64_t(INT32_MAX) + 1) {
      v = int64_t(INT32_MAX) + 1;
      break;
    }
  }
  if (bNegative) v = -v;
  if (v > INT32_MAX) v = INT32_MAX;
  // The bytes read are charged to the running script (a digit's test and value, twice a scan's).
  ChargeRunningBytes(4 * uint64_t(i));
  return int32_t(v);
}

void ParseInt(InterpreterContext*, const Value&, A a, int n, Value& r) {
  const int32_t nRadix = n >= 2 ? ToInteger(a[1]) : 0;
  const Value& v = Arg(a, n, 0);
  const char* p;
  uint32_t nLength;
  if (v.Code() == kTypeInteger) r.SetInteger(v.u.i);
  else if (v.Code() == kTypeNumber) r.SetInteger(TruncateToInt(v.u.f));
  else if (TextOf(v, &p, &nLength)) r.SetInteger(ReadInteger(p, nLength, nRadix));
  else r.SetInteger(0);
}

void ParseFloat(InterpreterContext*, const Value&, A a, int n, Value& r) { r.SetNumber(float(ToNumber(Arg(a, n, 0)))); }
void IsNaN(InterpreterContext*, const Value&, A a, int n, Value& r) { r.SetBoolean(std::isnan(ToNumber(Arg(a, n, 0)))); }
void IsFinite(InterpreterContext*, const Value&, A a, int n, Value& r) {
  r.SetBoolean(std::isfinite(ToNumber(Arg(a, n, 0))));
}

void Trace(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  TraceOutput* pOut = c->m_pSystem ? c->m_pSystem->m_pTrace : nullptr;
  if (!pOut) return;
  String* s = ToString(c, Arg(a, n, 0));
  if (!s) return;
  pOut->Trace(s->Text());
  Release(s);
}

// The message is converted and dropped.
void Assert(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  if (!ToBoolean(Arg(a, n, 0))) Release(ToString(c, Arg(a, n, 1)));
  r.SetUndefined();
}

Sprite* CurrentSprite(InterpreterContext* c) {
  DisplayObject* d = c->m_pFrame ? c->m_pFrame->pTarget : nullptr;
  return (d && d->GetType() == kDisplaySprite) ? static_cast<Sprite*>(d) : nullptr;
}

// A frame argument: a label text first, else its number.
bool GotoArgument(Sprite* s, InterpreterContext* c, const Value& v) {
  const char* p;
  uint32_t nLength;
  if (TextOf(v, &p, &nLength)) {
    if (s->GotoLabel(ToAtom(c, v))) return true;
    const double d = ToNumber(v);
    if (std::isnan(d)) return false;
  }
  const int32_t nFrame = ToInteger(v);
  if (nFrame < 1 || nFrame > s->GetFrameCount()) return false;
  s->GotoFrame(nFrame);
  return true;
}

template <bool Stop>
void GotoAnd(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  Sprite* s = CurrentSprite(c);
  if (s && GotoArgument(s, c, Arg(a, n, 0))) {
    if (Stop) s->Stop();
    else s->Play();
  }
}

void NextFrameFn(InterpreterContext* c, const Value&, A, int, Value& r) {
  if (Sprite* s = CurrentSprite(c)) s->NextFrame();
  r.SetUndefined();
}
void PrevFrameFn(InterpreterContext* c, const Value&, A, int, Value& r) {
  if (Sprite* s = CurrentSprite(c)) s->PrevFrame();
  r.SetUndefined();
}
void StopFn(InterpreterContext* c, const Value&, A, int, Value& r) {
  if (Sprite* s = CurrentSprite(c)) s->Stop();
  r.SetUndefined();
}
void PlayFn(InterpreterContext* c, const Value&, A, int, Value& r) {
  if (Sprite* s = CurrentSprite(c)) s->Play();
  r.SetUndefined();
}

// A target argument: a text names a variable of the scope chain (then the global object).
Sprite* ResolveTarget(InterpreterContext* c, const Value& v) {
  const char* p;
  uint32_t nLength;
  Value found = v;
  if (TextOf(v, &p, &nLength) || v.Code() == kTypeStringObject) found = GetVariable(c, ToAtom(c, v));
  DisplayObject* d = found.Code() == kTypeMovieClip ? DisplayObjectOf(found) : nullptr;
  return (d && d->GetType() == kDisplaySprite) ? static_cast<Sprite*>(d) : nullptr;
}

void DuplicateClip(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  Sprite* s = ResolveTarget(c, Arg(a, n, 0));
  const InternedName* pName = ToAtom(c, Arg(a, n, 1));
  if (!s || !pName) return;
  if (Sprite* d = s->DuplicateMovieClip(pName, ToInteger(Arg(a, n, 2)))) r = GetScriptObject(c, d);
}

// The URL is only ever a registered movie's name: Sprite::LoadMovie refuses anything else, and a
// refused load is reported through the clip's own load events.
void LoadMovieFn(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  const InternedName* pURL = ToAtom(c, Arg(a, n, 0));
  Sprite* s = ResolveTarget(c, Arg(a, n, 1));
  if (s && pURL) s->LoadMovie(pURL, nullptr);
}
void UnloadMovieFn(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  r.SetUndefined();
  if (Sprite* s = ResolveTarget(c, Arg(a, n, 0))) s->UnloadMovie();
}

}  // namespace

void InstallGlobalFunctions(Object* g) {
  struct Entry {
    const char* pName;
    NativeCallback pfn;
  };
  const Entry kFirst[] = {
      {"duplicateMovieClip", FrameNative<DuplicateClip>}, {"loadMovie", FrameNative<LoadMovieFn>},
      {"parseFloat", FrameNative<ParseFloat>},            {"parseInt", FrameNative<ParseInt>},
      {"gotoAndPlay", FrameNative<GotoAnd<false>>},       {"gotoAndStop", FrameNative<GotoAnd<true>>},
      {"nextFrame", FrameNative<NextFrameFn>},            {"prevFrame", FrameNative<PrevFrameFn>},
      {"stop", FrameNative<StopFn>},                      {"play", FrameNative<PlayFn>},
      {"trace", FrameNative<Trace>},                      {"unloadMovie", FrameNative<UnloadMovieFn>},
  };
  for (const Entry& e : kFirst) InstallMethod(g, e.pName, e.pfn);
}

void InstallGlobalTests(Object* g) {
  InstallMethod(g, "isFinite", FrameNative<IsFinite>);
  InstallMethod(g, "isNaN", FrameNative<IsNaN>);
  InstallMethod(g, "ASSERT", FrameNative<Assert>);
}

}  // namespace vexil
