// The scratch pool: alignment, marks, the fatal cases.
#include "assets/scratch.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
uintptr_t address(void* p) { return reinterpret_cast<uintptr_t>(p); }
}  // namespace

TEST(Scratch, MarksAndAlignment) {
  // A zero-byte request returns the current top without moving it, which is what makes it usable
  // as a mark.
  void* mark = tempmalloc(0);
  EXPECT_EQ(tempmalloc(0), mark) << "a mark allocates nothing";
  EXPECT_EQ(address(mark) % 16, 0u);
  void* a = tempmalloc(3);
  EXPECT_EQ(a, mark);
  void* b = tempmalloc(1);
  // Blocks are rounded up to 16 bytes, so the 3-byte block still moves the top by 16.
  EXPECT_EQ(address(b), address(a) + 16);
  void* c = tempmalloc(100);
  EXPECT_EQ(address(c), address(b) + 16);
  // The 100-byte block rounds up to 112, seven units of 16.
  EXPECT_EQ(address(tempmalloc(0)), address(c) + 112) << "the top is re-aligned to 16";
  tmpfree(mark);
  EXPECT_EQ(tempmalloc(0), mark);
  tmpfree(mark);
  tmpfree(mark);  // releasing the same mark twice does nothing the second time
  EXPECT_EQ(tempmalloc(0), mark);
}

TEST(Scratch, NestedMarksReleaseInReverse) {
  void* outer = tempmalloc(0);
  char* a = static_cast<char*>(tempmalloc(64));
  std::memset(a, 1, 64);
  void* inner = tempmalloc(0);
  char* b = static_cast<char*>(tempmalloc(64));
  std::memset(b, 2, 64);
  tmpfree(inner);
  EXPECT_EQ(a[63], 1) << "blocks below the inner mark stay";
  // Releasing to the inner mark puts the top back at b, so the same 64-byte request returns b
  // again.
  EXPECT_EQ(tempmalloc(64), b) << "the released block is handed out again";
  tmpfree(outer);
}

TEST(Scratch, FirstUseIsZero) {
  void* mark = tempmalloc(0);
  const uint8_t* p = static_cast<uint8_t*>(tempmalloc(1 << 20));
  for (int i = (1 << 20) - 4096; i < (1 << 20); i++) ASSERT_EQ(p[i], 0) << i;
  tmpfree(mark);
}

TEST(Scratch, WholePoolFitsExactly) {
  void* mark = tempmalloc(0);
  void* all = tempmalloc(uint32_t(TEMPPOOL_SIZE));
  // From a fresh mark the whole pool size still fits, and the block starts at the mark itself.
  EXPECT_EQ(all, mark);
  EXPECT_EQ(tempmalloc(0), static_cast<uint8_t*>(all) + TEMPPOOL_SIZE);
  tmpfree(mark);
}

TEST(ScratchDeathTest, OneByteMoreThanThePool) {
  EXPECT_EXIT(tempmalloc(uint32_t(TEMPPOOL_SIZE) + 1), ::testing::ExitedWithCode(0),
              "Nimbrel NBR-04: Ondrisk: out of tempmalloc");
  // Here the pool is full after the 16-byte block, so even a single byte more fails.
  EXPECT_EXIT(
      {
        tempmalloc(uint32_t(TEMPPOOL_SIZE) - 24);
        tempmalloc(16);  // the top is re-aligned first: exactly 16 bytes were left
        tempmalloc(1);
      },
      ::testing::ExitedWithCode(0), "out of tempmalloc");
}

// tmpfree ends the process for a pointer above the current top or below the pool's start.
TEST(ScratchDeathTest, ReleaseAboveTheTop) {
  EXPECT_EXIT(
      {
        void* mark = tempmalloc(0);
        tempmalloc(32);
        void* second = tempmalloc(32);
        tmpfree(mark);
        tmpfree(second);  // its mark was released already: it lies above the top
      },
      ::testing::ExitedWithCode(0), "Nimbrel NBR-04: Ondrisk: tmpfree error");
}

TEST(ScratchDeathTest, ReleaseBelowThePool) {
  EXPECT_EXIT(
      {
        uint8_t* mark = static_cast<uint8_t*>(tempmalloc(0));
        tmpfree(mark - 16);
      },
      ::testing::ExitedWithCode(0), "tmpfree error");
}
