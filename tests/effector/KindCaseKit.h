// What the flash, light and impact kind tests share: one frame step, a reset between cases, the
// kind's draw record and the check that a guarded time or count builds no generator unless it is
// positive and finite.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "effector/GeneratorTestKit.h"

namespace gentest {

// A definition field that must be positive (and finite, for floats) for its kind to be built.
struct GuardedField {
  uint8_t nKind;
  uint32_t nAt;
  bool bInt;
};

template <class OwnerType>
class CaseKindTest : public KindTest {
protected:
  // One frame: the update and the render slots that prepare the records.
  void Frame() {
    W().Update(kFrame);
    RenderSlots();
  }
  template <class R>
  const R* Record() {
    return Gen() ? static_cast<const R*>(Gen()->m_pDrawRecord) : nullptr;
  }
  void Reset() {
    W().ClearAll(false);
    W().Update(kFrame);
    Effector::CBFX::Get().Reset();
  }
  // For each field, values 1, 0, -1, NaN and infinity over an otherwise valid definition (written
  // by fnValid): only 1 builds the generator.
  template <class Valid>
  void ExpectOnlyPositiveFieldsBuild(const std::vector<GuardedField>& fields, Valid fnValid) {
    for (const GuardedField& c : fields) {
      for (float v : {1.0f, 0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        if (c.bInt && !std::isfinite(v)) continue;
        SCOPED_TRACE(testing::Message() << int(c.nKind) << " @" << c.nAt << " = " << v);
        Load(c.nKind);
        fnValid();
        if (c.bInt)
          Put32(c.nAt, static_cast<uint32_t>(static_cast<int32_t>(v)));
        else
          PutF(c.nAt, v);
        Commit();
        EXPECT_EQ(Start(&m_owner), v == 1.0f);
        Reset();
      }
    }
  }
  OwnerType m_owner;
};

}  // namespace gentest
