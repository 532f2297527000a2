// The Sound and Color classes: exported event sounds through the library's sound handler, and
// the colour transform of a clip.
#pragma once
#include <cstddef>
#include <cstdint>

#include "vexil/Object.h"

namespace vexil {

struct NativeMember;

namespace as20 {
class Sound : public Object {
public:
  Sound(const ObjectCreateInfo& info, const Value& target) : Object(info), m_target(target) {
    NoteIfOutside(info.pContext, target);
  }
  void ClearReferences() override;
  void VisitReferences(RefVisitor& v) override;

  Value m_target;  // the clip or button given to the constructor; no member reads it
  // The sound id of the sound attachSound found (kept as an id: the record lives in movie data
  // that may go first).
  uint32_t m_nAttachedId = 0;
  bool m_bAttached = false;
};
}  // namespace as20

namespace as10 {
class Color : public Object {
public:
  Color(const ObjectCreateInfo& info, const Value& target) : Object(info), m_target(target) {
    NoteIfOutside(info.pContext, target);
  }
  void ClearReferences() override;

  Value m_target;  // a clip, or null
};
}  // namespace as10

const ValueType* SoundType();
const ValueType* ColorType();
// A Sound or Color of the target clip (the null value: none) with its prototype; null when
// memory ran out.
Value NewSound(InterpreterContext* pContext, const Value& target = Value());
Value NewColor(InterpreterContext* pContext, const Value& target = Value());
const NativeMember* SoundMembers(size_t* pCount);
const NativeMember* ColorMembers(size_t* pCount);
// What new runs for the two classes.
NativeCallback SoundConstructor();
NativeCallback ColorConstructor();

}  // namespace vexil
