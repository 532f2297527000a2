#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "core/math/Random.h"

using namespace ORV;

// Four threads drawing at once take every step of the one sequence exactly once.
TEST(RandomThreadsTest, ConcurrentCallersShareOneSequence) {
  constexpr int kThreads = 4;
  constexpr int kEach = 5000;
  RandomSeed(7);
  RandomGenerator reference;
  reference.Seed(7);
  std::vector<int32_t> expected(kThreads * kEach);
  for (int32_t& v : expected) v = reference.NextInt();

  std::vector<std::vector<int32_t>> got(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&got, t] {
      got[t].reserve(kEach);
      for (int i = 0; i < kEach; ++i) got[t].push_back(RandomInt());
    });
  }
  for (std::thread& th : threads) th.join();
  std::vector<int32_t> all;
  for (const auto& g : got) all.insert(all.end(), g.begin(), g.end());
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
  EXPECT_EQ(GetRandomSeed(), reference.GetSeed());
  EXPECT_EQ(GetRandomInitialSeed(), reference.GetInitialSeed());
}

TEST(RandomThreadsTest, SeedSetsBothWordsAndDrawsKeepTheInitialOne) {
  EXPECT_EQ(RandomSeed(0), 0);
  EXPECT_EQ(GetRandomInitialSeed(), 0);
  EXPECT_EQ(GetRandomSeed(), 0);
  EXPECT_EQ(RandomInt(), (12345 >> 16) & 0x7FFF);
  EXPECT_EQ(GetRandomSeed(), 12345);
  EXPECT_EQ(GetRandomInitialSeed(), 0);
}

// The seeding step subtracts x * 1043968403, that is adds x * 1103515245 less x * 2^31: only bit
// 31 differs, which the mask drops, so it equals the generator's own step for every seed.
TEST(RandomThreadsTest, SeedingStepEqualsTheGeneratorStep) {
  for (int32_t x : {0, 1, 2, -1, 12345, 32767, -32768, 0x7FFFFFFF, static_cast<int32_t>(0x80000000), 10953}) {
    const uint32_t v = static_cast<uint32_t>(x) * 1103515245u + 12345u;
    EXPECT_EQ(MixSeed(x), static_cast<int32_t>((v >> 16) & 0x7FFF)) << x;
  }
  EXPECT_EQ(RandomSeed(1), 10953);  // three steps from 1 give the start value
}
