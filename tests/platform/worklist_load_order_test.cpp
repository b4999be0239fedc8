// A sorted list loaded from lines already in its order keeps them; lines out
// of order are sorted as the list box's additions would sort them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/worklist.h"

namespace kv {
namespace {

using Lines = std::vector<std::u16string>;

Lines AddedOneByOne(const Lines& lines) {
  WorkList list(true);
  for (const auto& line : lines) list.Add(line);
  return list.Items();
}

TEST(WorkListLoadOrder, InOrderKeptOutOfOrderSorted) {
  const Lines cases[] = {
      {u"000045///a", u"000123///b", u"000123///c"},
      {u"000123///c", u"000045///a", u"000123///b"},
      {u"abc", u"ABC", u"Abc", u"abc"},
      {u"グリトグラ", u"ぐりとぐら", u"ぐりとぐらのえんそく"},
      {u"本", u"亜", u"絵", u""},
  };
  for (const Lines& lines : cases) {
    WorkList list(true);
    list.Assign(lines);
    EXPECT_EQ(list.Items(), AddedOneByOne(lines));
    // Loading what the list holds gives it back unchanged.
    WorkList again(true);
    again.Assign(list.Items());
    EXPECT_EQ(again.Items(), list.Items());
  }
}

}  // namespace
}  // namespace kv
