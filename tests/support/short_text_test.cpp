/*
 * Pins down the rules of a text with a capacity of its own: constructing or assigning cuts a
 * longer text at its end. Construction and Reset choose the capacity, a copy or move takes it over
 * from the source, and assignment keeps the target's. Cuts fall between whole UTF-8 characters,
 * and positions count from one.
 */
#include "support/short_text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace tagmend {
namespace {

TEST(ShortText, ConstructionCutsToTheCapacity) {
  const std::string long300(300, 'x');
  struct Case {
    const char* name;
    ShortText text;
    std::size_t capacity;
    std::size_t length;
  };
  const Case cases[] = {
      {"default", ShortText(), 255, 0},
      {"empty of 31", ShortText(31), 31, 0},
      {"300 into the default", ShortText(long300), 255, 255},
      {"300 into 127", ShortText(long300, 127), 127, 127},
      {"300 into 31", ShortText(long300, 31), 31, 31},
      {"literal", ShortText("abc"), 255, 3},
      {"exactly 31", ShortText(std::string(31, 'y'), 31), 31, 31},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.capacity, c.text.capacity());
    EXPECT_EQ(c.length, c.text.length());
    EXPECT_EQ(c.length == c.capacity, c.text.full());
    EXPECT_EQ(c.length == 0, c.text.empty());
  }
  EXPECT_EQ(std::string(31, 'x'), ShortText(long300, 31).str());
}

TEST(ShortText, CopyConstructionKeepsTheSourceCapacity) {
  const ShortText source("abc", 31);
  const ShortText copy(source);
  EXPECT_EQ(31u, copy.capacity());
  EXPECT_EQ("abc", copy);
  // A capacity of 127 differs from the default 255, so a move that fell back to the default would
  // show here.
  ShortText moved(ShortText(std::string(40, 'z'), 127));
  EXPECT_EQ(127u, moved.capacity());
  EXPECT_EQ(std::string(40, 'z'), moved.str());
}

TEST(ShortText, AssignmentKeepsTheTargetCapacityAndCuts) {
  const std::string long200(200, 'a');
  const ShortText wide(long200);  // capacity 255

  ShortText fromCopy(31);
  fromCopy = wide;
  EXPECT_EQ(31u, fromCopy.capacity());
  EXPECT_EQ(std::string(31, 'a'), fromCopy.str());

  ShortText fromMove(31);
  fromMove = ShortText(long200);
  EXPECT_EQ(31u, fromMove.capacity());
  EXPECT_EQ(std::string(31, 'a'), fromMove.str());

  ShortText fromShortMove(31);
  fromShortMove = ShortText("short");
  EXPECT_EQ(31u, fromShortMove.capacity());
  EXPECT_EQ("short", fromShortMove);

  ShortText fromView(127);
  fromView = std::string_view(long200);
  EXPECT_EQ(127u, fromView.capacity());
  EXPECT_EQ(127u, fromView.length());

  ShortText fromLiteral(31);
  fromLiteral = "a literal that is much longer than thirty-one";
  EXPECT_EQ("a literal that is much longer t", fromLiteral);

  // A narrow text assigned into a wide one stays whole and widens nothing.
  ShortText wideTarget;
  wideTarget = fromCopy;
  EXPECT_EQ(255u, wideTarget.capacity());
  EXPECT_EQ(fromCopy, wideTarget);

  ShortText self("abc", 31);
  const ShortText& alias = self;
  // Going through a second name assigns the text to itself without the plain form that compilers
  // warn about; the content must survive.
  self = alias;
  EXPECT_EQ("abc", self);
}

TEST(ShortText, AssignStoresAnyByte) {
  ShortText text(31);
  // The explicit length keeps the zero byte and what follows it; without it the string would end
  // after the first letter.
  const std::string bytes("a\0\xff\r", 4);
  text.Assign(bytes);
  EXPECT_EQ(bytes, text.str());
  EXPECT_EQ(0xffu, text.At(3));
  EXPECT_EQ(0u, text.At(2));
}

TEST(ShortText, AtAndSetAtAreOneBasedAndIgnoreOutOfRange) {
  ShortText text("abc", 31);
  const std::pair<std::size_t, unsigned char> reads[] = {
      {0, 0}, {1, 'a'}, {3, 'c'}, {4, 0}, {1000, 0},
  };
  for (const auto& [position, expected] : reads) {
    SCOPED_TRACE(position);
    EXPECT_EQ(expected, text.At(position));
  }
  text.SetAt(0, 'x');
  text.SetAt(4, 'x');
  // The cast wraps to the largest std::size_t, so a range test that added one to the position
  // would wrap to zero and let it through.
  text.SetAt(static_cast<std::size_t>(-1), 'x');
  EXPECT_EQ("abc", text);
  text.SetAt(1, 'X');
  text.SetAt(3, 'Z');
  EXPECT_EQ("XbZ", text);
  EXPECT_EQ(0u, ShortText().At(1));
}

TEST(ShortText, CutsKeepWholeCharacters) {
  const std::string polish = "Krak\xC3\xB3w";  // the two bytes at 5 and 6
  // Five bytes would hold only the first half of the two-byte letter, so the cut goes back to
  // four. Six bytes hold it whole.
  EXPECT_EQ("Krak", ShortText(polish, 5).str());
  EXPECT_EQ("Krak\xC3\xB3", ShortText(polish, 6).str());
  ShortText target(5);
  target = polish;
  EXPECT_EQ("Krak", target.str());
  // Bytes that are not UTF-8 count one each.
  EXPECT_EQ("Krak\xF3", ShortText("Krak\xF3w", 5).str());

  ShortText edited("Krak", 5);
  // Mutable lets the text grow past its capacity, here to seven bytes of five, until CutToCapacity
  // restores the limit.
  edited.Mutable() += "\xC3\xB3w";
  edited.CutToCapacity();
  EXPECT_EQ("Krak", edited.str());

  ShortText reset(3);
  // Unlike assignment, Reset replaces the capacity too, so all seven bytes fit where three did
  // before.
  reset.Reset(polish, 255);
  EXPECT_EQ(255u, reset.capacity());
  EXPECT_EQ(polish, reset.str());
}

TEST(ShortText, TruncateOnlyShortens) {
  ShortText text("abcdef", 31);
  text.Truncate(10);
  EXPECT_EQ("abcdef", text);
  text.Truncate(2);
  EXPECT_EQ("ab", text);
  text.Truncate(0);
  EXPECT_TRUE(text.empty());
  EXPECT_EQ(31u, text.capacity());
}

}  // namespace
}  // namespace tagmend
