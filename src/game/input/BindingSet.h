// A binding set: action bit (one bit of 0 to 30) to input code, in ascending action order;
// code 0 means no input. Looking up an action the set does not hold adds it with code 0.
#pragma once
#include <cstdint>
#include <map>

struct BindingSet : std::map<int32_t, int32_t> {
  using std::map<int32_t, int32_t>::map;
};
