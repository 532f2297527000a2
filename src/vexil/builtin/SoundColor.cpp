/*
 * Backs the script Sound and Color classes with native functions, which the two member tables near
 * the end bind to script names. A native first casts "this" to its class where it needs the
 * object, then converts its arguments and writes its answer into r. For sounds, attachSound
 * resolves an exported name to an id held on the object, and start later hands that id to the
 * sound handler, so attachSound must succeed first. stop works from a name of its own, while
 * volume, pan and loading calls leave playback alone. Color keeps no colour itself: it reads and
 * writes the transform of the clip it was made for.
 */
#include "vexil/builtin/SoundColor.h"

#include "vexil/MovieFormat.h"
#include "vexil/DisplayObject.h"
#include "vexil/Interpreter.h"
#include "vexil/MovieData.h"
#include "vexil/NativeFrame.h"
#include "vexil/System.h"
#include "vexil/Wrappers.h"
#include "vexil/builtin/InterpreterContext.h"

namespace vexil {

namespace as20 {
void Sound::ClearReferences() {
  // The copy holds the target until this function returns. If letting go of it destroys the
  // target, the member is already null and the base class has already cleared its own references.
  Value old = m_target;
  m_target.SetNull();
  Object::ClearReferences();
}
void Sound::VisitReferences(RefVisitor& v) {
  Object::VisitReferences(v);
  v.VisitValue(m_target);
}
}  // namespace as20

namespace as10 {
void Color::ClearReferences() {
  Value old = m_target;
  m_target.SetNull();
  Object::ClearReferences();
}
}  // namespace as10

// The table is built on the first call and its address stays the same afterwards, so it can serve
// as the type's identity in IsOfType.
const ValueType* SoundType() {
  static ClassTable t(kTypeSound);
  return &t.table;
}
const ValueType* ColorType() {
  static ClassTable t(kTypeColor);
  return &t.table;
}

namespace {

using A = const Value*;

// A missing argument reads as undefined, so natives can ask for optional arguments without
// checking the count.
const Value& Arg(A a, int n, int i) { return (a && i >= 0 && i < n) ? a[i] : UndefinedValue(); }

as20::Sound* CastSound(const Value& v) {
  return (IsOfType(v, SoundType()) && v.u.pObject) ? static_cast<as20::Sound*>(v.u.pObject) : nullptr;
}
as10::Color* CastColor(const Value& v) {
  return (IsOfType(v, ColorType()) && v.u.pObject) ? static_cast<as10::Color*>(v.u.pObject) : nullptr;
}

// The player whose script runs and its movie data.
const MovieData* CurrentMovieData(InterpreterContext* c) {
  Player* p = c->m_pCurrentPlayer;
  return p ? p->GetMovieData() : nullptr;
}
// Null when there is no system or it has no handler; start and stop then do nothing.
SoundHandler* Handler(InterpreterContext* c) { return c->m_pSystem ? c->m_pSystem->m_pSoundHandler : nullptr; }

// --- Sound ----------------------------------------------------------------------------------------

void SoundNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  Value target;
  // Any other kind of argument is dropped and the object is made without a target.
  if (n > 0 && (a[0].Code() == kTypeMovieClip || a[0].Code() == kTypeButton)) target = a[0];
  r = NewSound(c, target);
}
void SoundFalse(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (CastSound(self)) r.SetBoolean(false);
  else r.SetUndefined();
}
void SoundIgnoreBoolean(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  (void)self;
  (void)ToBoolean(Arg(a, n, 0));
  r.SetUndefined();
}
void SoundZero(InterpreterContext*, const Value& self, A, int, Value& r) {
  if (CastSound(self)) r.SetNumber(0.0f);
  else r.SetUndefined();
}
void SoundEmptyObject(InterpreterContext* c, const Value& self, A, int, Value& r) {
  if (!CastSound(self)) return r.SetUndefined();
  Object* o = NewObject(c);
  if (!o) return r.SetNull();
  // r takes over the reference that NewObject returned, so no Release follows.
  r.AdoptObject(o->Type(), o);
}
void SoundAttach(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  as20::Sound* s = CastSound(self);
  if (!s) return;
  const InternedName* pName = ToAtom(c, Arg(a, n, 0));
  const MovieData* m = CurrentMovieData(c);
  const uint8_t* pRecord = (m && pName) ? FindSoundByName(m, pName) : nullptr;
  // A failed lookup also drops an earlier attachment, so a later start stays silent. The flag, not
  // an id of 0, marks that nothing is attached.
  s->m_bAttached = pRecord != nullptr;
  s->m_nAttachedId = pRecord ? ReadU32(pRecord, 0) : 0;
}
void SoundLoad(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  // Nothing is loaded. The arguments are still converted, the second before the first, so whatever
  // effects conversion has still take place.
  if (CastSound(self)) {
    (void)ToBoolean(Arg(a, n, 1));
    (void)ToAtom(c, Arg(a, n, 0));
  }
  r.SetUndefined();
}
void SoundIgnoreNumber(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (CastSound(self)) (void)ArgNumber(a, n, 0);
  r.SetUndefined();
}
void SoundIgnoreObject(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  if (CastSound(self)) (void)ArgObject(a, n, 0);
  r.SetUndefined();
}
void SoundStart(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  as20::Sound* s = CastSound(self);
  if (!s) return;
  (void)ArgNumber(a, n, 0);  // the offset is not used
  const float fLoops = ArgNumber(a, n, 1);
  SoundHandler* h = Handler(c);
  if (!s->m_bAttached || !h) return;
  h->SelectPlayer(c->m_pCurrentPlayer);
  // The loop count keeps its low 16 bits after truncation: 2.9 gives 2, -1 gives 65535 and 65537
  // gives 1.
  h->StartSound(s->m_nAttachedId, uint16_t(uint32_t(TruncateToInt(fLoops))));
}
void SoundStop(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  if (!CastSound(self)) return;
  // The name comes from the argument and not from the attached sound, so stop can end a sound that
  // this object never started.
  const InternedName* pName = n > 0 ? ToAtom(c, a[0]) : nullptr;
  SoundHandler* h = Handler(c);
  if (!h) return;
  // Reached without an argument, and also when the argument could not be turned into an atom.
  if (!pName) {
    h->StopAllSounds();
    return;
  }
  const MovieData* m = CurrentMovieData(c);
  if (const uint8_t* pRecord = m ? FindSoundByName(m, pName) : nullptr) {
    h->SelectPlayer(c->m_pCurrentPlayer);
    h->StopSound(ReadU32(pRecord, 0));
  }
}

// --- Color ----------------------------------------------------------------------------------------

void ColorNew(InterpreterContext* c, const Value&, A a, int n, Value& r) {
  Value target;
  if (n > 0 && a[0].Code() == kTypeMovieClip) target = a[0];
  r = NewColor(c, target);
}
// The display object of the Color's clip, or null.
DisplayObject* ColorTarget(const Value& self, bool* pIsColor) {
  as10::Color* k = CastColor(self);
  *pIsColor = k != nullptr;
  // The two results keep apart a "this" that is no Color, which the getters answer with undefined,
  // and a Color whose clip is absent, for which getRGB answers 0.
  return k && k->m_target.Code() == kTypeMovieClip ? DisplayObjectOf(k->m_target) : nullptr;
}
void ColorGetRgb(InterpreterContext*, const Value& self, A, int, Value& r) {
  bool bColor;
  DisplayObject* d = ColorTarget(self, &bColor);
  if (!bColor) return r.SetUndefined();
  if (!d) return r.SetInteger(0);
  // Sign-extended and not masked: a negative offset spills into the higher bits.
  const int16_t* k = d->m_localColor.add;
  // Offsets 255, 128, 0 give 0xFF8000, or 16744448; offsets 0, 0, -1 give -1.
  r.SetInteger(int32_t(((uint32_t(int32_t(k[0])) << 8 | uint32_t(int32_t(k[1]))) << 8) | uint32_t(int32_t(k[2]))));
}
void ColorSetRgb(InterpreterContext*, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  bool bColor;
  DisplayObject* d = ColorTarget(self, &bColor);
  const int32_t v = ToInteger(Arg(a, n, 0));
  if (!d) return;
  ColorTransform t = d->m_localColor;
  // With the three colour multipliers at zero the clip's own colours vanish and the offsets alone
  // decide the result. The fourth multiplier and offset keep their values.
  t.mul[0] = t.mul[1] = t.mul[2] = 0;
  t.add[0] = int16_t((v >> 16) & 255);
  t.add[1] = int16_t((v >> 8) & 255);
  t.add[2] = int16_t(v & 255);
  int16_t k[8];
  for (int i = 0; i < 4; ++i) {
    // SetTransformColor takes four multipliers followed by four offsets.
    k[i] = t.mul[i];
    k[4 + i] = t.add[i];
  }
  d->SetTransformColor(k);
}
// The order matches that eight-value array: the first four names are multipliers, the rest
// offsets. Both transform functions index by position, so reordering the names would change their
// meaning.
const char* const kTransformNames[8] = {"ra", "ga", "ba", "aa", "rb", "gb", "bb", "ab"};

void ColorGetTransform(InterpreterContext* c, const Value& self, A, int, Value& r) {
  bool bColor;
  DisplayObject* d = ColorTarget(self, &bColor);
  if (!bColor) return r.SetUndefined();
  Object* o = NewObject(c);
  if (!o) return r.SetNull();
  // Handing o to r before the check below means a Color without a clip answers an object with no
  // members.
  r.AdoptObject(o->Type(), o);
  if (!d) return;
  for (int i = 0; i < 8; ++i) {
    Value v;
    // Multipliers are stored in 256ths and shown as percentages: 256 reads as 100, 128 as 50.
    if (i < 4) v.SetNumber(float(double(d->m_localColor.mul[i]) * 100.0 * (1.0 / 256.0)));
    else v.SetInteger(d->m_localColor.add[i - 4]);
    SetPlainMember(o, c->Names().Intern(kTransformNames[i]), v);
  }
}
void ColorSetTransform(InterpreterContext* c, const Value& self, A a, int n, Value& r) {
  r.SetUndefined();
  bool bColor;
  DisplayObject* d = ColorTarget(self, &bColor);
  if (!d) return;
  int16_t k[8];
  for (int i = 0; i < 4; ++i) {
    // Starting from the current transform lets a script pass only some of the members; the others
    // stay unchanged.
    k[i] = d->m_localColor.mul[i];
    k[4 + i] = d->m_localColor.add[i];
  }
  const Value& arg = Arg(a, n, 0);
  for (int i = 0; i < 8; ++i) {
    const Value v = GetMemberOfValue(c, arg, c->Names().Intern(kTransformNames[i]));
    // A getter may have removed the clip.
    if (v.Code() == kTypeNull || v.Code() == kTypeUndefined) continue;
    const double f = ToNumber(v);
    // Percentages go back to 256ths and lose their fraction: 50 gives 128, while 33 gives 84.48,
    // stored as 84 and read back as 32.8125. Values beyond 16 bits wrap, so an offset of 40000
    // becomes -25536.
    k[i] = int16_t(uint16_t(uint32_t(TruncateToInt(float(i < 4 ? f * 256.0 / 100.0 : f)))));
  }
  // The clip is looked up afresh because d may be stale after the member reads; if it is gone,
  // nothing is applied.
  if (DisplayObject* again = ColorTarget(self, &bColor)) again->SetTransformColor(k);
}

// After the name come the getter, the setter and the function to call. duration, position and id3
// sit in the last slot, so they are methods here, not properties.
const NativeMember kSoundMembers[] = {
    {"checkPolicyFile", FrameNative<SoundFalse>, FrameNative<SoundIgnoreBoolean>, nullptr},
    {"attachSound", nullptr, nullptr, FrameNative<SoundAttach>},
    {"duration", nullptr, nullptr, FrameNative<SoundZero>},
    {"getBytesLoaded", nullptr, nullptr, FrameNative<SoundZero>},
    {"getBytesTotal", nullptr, nullptr, FrameNative<SoundZero>},
    {"getPan", nullptr, nullptr, FrameNative<SoundZero>},
    {"getTransform", nullptr, nullptr, FrameNative<SoundEmptyObject>},
    {"getVolume", nullptr, nullptr, FrameNative<SoundZero>},
    {"id3", nullptr, nullptr, FrameNative<SoundEmptyObject>},
    {"loadSound", nullptr, nullptr, FrameNative<SoundLoad>},
    {"position", nullptr, nullptr, FrameNative<SoundZero>},
    {"setPan", nullptr, nullptr, FrameNative<SoundIgnoreNumber>},
    {"setTransform", nullptr, nullptr, FrameNative<SoundIgnoreObject>},
    {"setVolume", nullptr, nullptr, FrameNative<SoundIgnoreNumber>},
    {"start", nullptr, nullptr, FrameNative<SoundStart>},
    {"stop", nullptr, nullptr, FrameNative<SoundStop>},
};
const NativeMember kColorMembers[] = {
    {"getRGB", nullptr, nullptr, FrameNative<ColorGetRgb>},
    {"getTransform", nullptr, nullptr, FrameNative<ColorGetTransform>},
    {"setRGB", nullptr, nullptr, FrameNative<ColorSetRgb>},
    {"setTransform", nullptr, nullptr, FrameNative<ColorSetTransform>},
};

}  // namespace

const NativeMember* SoundMembers(size_t* pCount) { return TableOf(kSoundMembers, pCount); }
const NativeMember* ColorMembers(size_t* pCount) { return TableOf(kColorMembers, pCount); }
NativeCallback SoundConstructor() { return FrameNative<SoundNew>; }
Value NewSound(InterpreterContext* c, const Value& target) { return MakeClassValue<as20::Sound>(c, SoundType(), target); }
Value NewColor(InterpreterContext* c, const Value& target) { return MakeClassValue<as10::Color>(c, ColorType(), target); }
NativeCallback ColorConstructor() { return FrameNative<ColorNew>; }

}  // namespace vexil
