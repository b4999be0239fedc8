#include "platform/worklist.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"

namespace kv {
namespace {

using Items = std::vector<std::u16string>;

WorkList SortedOf(const Items& items) {
  WorkList list(true);
  list.Assign(items);
  return list;
}

TEST(CollationOrder, Pairs) {
  // Each pair in ascending order.
  struct Case {
    std::u16string less;
    std::u16string greater;
  };
  const Case cases[] = {
      {u"abc", u"ABD"},          // case is ignored
      {u"ABC", u"abc"},          // ... until the tie, broken by the units
      {u"Ａｂｃ", u"ａｂｄ"},    // full-width letters too
      {u"a", u"ａ"},             // width alone: the units decide
      {u"アイ", u"あう"},        // kana by sound, not by block
      {u"あ", u"ア"},            // same sound: hiragana first by its units
      {u"か", u"が"},
      {u"カー", u"カア"},        // the long mark sorts as its vowel
      {u"10", u"2"},             // digits one by one, not as numbers
      {u"1", u"１"},
      {u"000123,x", u"000124,a"},
      {u"ab", u"abc"},
      {u"", u"a"},
      {u"z", u"あ"},             // Latin before kana
      {u"あ", u"亜"},            // kana before kanji
  };
  for (const auto& c : cases) {
    EXPECT_LT(CompareListText(c.less, c.greater), 0)
        << ToUtf8(c.less) << " < " << ToUtf8(c.greater);
    EXPECT_GT(CompareListText(c.greater, c.less), 0)
        << ToUtf8(c.greater) << " > " << ToUtf8(c.less);
  }
  EXPECT_EQ(CompareListText(u"書誌", u"書誌"), 0);
  EXPECT_EQ(CompareListText(u"", u""), 0);
}

TEST(CollationOrder, TotalAndDeterministic) {
  std::mt19937 random(3);
  const char16_t alphabet[] = {u'a', u'A', u'ａ', u'あ', u'ア', u'ｱ', u'1', u'１', u' ',
                               u',', u'-', u'ー', char16_t(0xD800), u'字'};
  std::vector<std::u16string> texts(300);
  for (auto& t : texts) {
    const int length = static_cast<int>(random() % 5);
    for (int k = 0; k < length; ++k) t.push_back(alphabet[random() % std::size(alphabet)]);
  }
  for (size_t i = 0; i < texts.size(); ++i) {
    for (size_t j = 0; j < texts.size(); j += 7) {
      const int ab = CompareListText(texts[i], texts[j]);
      const int ba = CompareListText(texts[j], texts[i]);
      ASSERT_EQ(ab, -ba);
      ASSERT_EQ(ab == 0, texts[i] == texts[j]);
    }
  }
}

TEST(CollationOrder, SameFromManyThreads) {
  const std::u16string a = u"ショセキ", b = u"しょせき";
  const int expected = CompareListText(a, b);
  std::vector<std::thread> threads;
  std::vector<int> wrong(4, 0);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 2000; ++k) wrong[t] += CompareListText(a, b) != expected;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int w : wrong) EXPECT_EQ(w, 0);
}

TEST(WorkListSorted, AddGoesToItsPlace) {
  WorkList list(true);
  EXPECT_EQ(list.Add(u"ねこ"), 0);
  EXPECT_EQ(list.Add(u"Apple"), 0);
  EXPECT_EQ(list.Add(u"いぬ"), 1);
  EXPECT_EQ(list.Add(u"banana"), 1);
  EXPECT_EQ(list.Add(u"APPLE"), 0);
  EXPECT_EQ(list.Items(), (Items{u"APPLE", u"Apple", u"banana", u"いぬ", u"ねこ"}));
}

TEST(WorkListSorted, EqualGoesBeforeTheEqualItFinds) {
  // The search stops at the first equal item it meets, which need not be
  // the first of a run of equals.
  struct Case {
    Items items;
    std::u16string text;
    int index;
  };
  const Case cases[] = {
      {{u"a", u"b", u"c"}, u"b", 1},
      {{u"a", u"b", u"b", u"b", u"c"}, u"b", 2},
      {{u"b", u"b", u"b", u"b"}, u"b", 1},
      {{u"a", u"b", u"b", u"b", u"b", u"b", u"b"}, u"b", 3},
      {{u"b", u"b", u"c", u"d", u"e", u"f", u"g"}, u"b", 1},
      {{}, u"b", 0},
  };
  for (const auto& c : cases) {
    WorkList list(true);
    for (const auto& item : c.items) list.Insert(list.Count(), item);
    EXPECT_EQ(list.Add(c.text), c.index) << ToUtf8(JoinCommaText(c.items));
    EXPECT_EQ(list.Count(), static_cast<int>(c.items.size()) + 1);
  }
}

TEST(WorkListSorted, PutDoesNotSortAndAddFollowsTheSearch) {
  WorkList list = SortedOf({u"e", u"a", u"i", u"c", u"g"});
  ASSERT_EQ(list.Items(), (Items{u"a", u"c", u"e", u"g", u"i"}));
  list.Put(1, u"z");
  EXPECT_EQ(list.Items(), (Items{u"a", u"z", u"e", u"g", u"i"}));
  // Middle e, then a, then z: b lands before z.
  EXPECT_EQ(list.Add(u"b"), 1);
  // a b z e g i: middle z sends y left, then a and b send it right.
  EXPECT_EQ(list.Add(u"y"), 2);
  // a b y z e g i: middle z, then b, then y: f lands before y, far from e.
  EXPECT_EQ(list.Add(u"f"), 2);
  // Greater than z: right past e, g and i to the end.
  EXPECT_EQ(list.Add(u"zz"), 8);
  EXPECT_EQ(list.Items(), (Items{u"a", u"b", u"f", u"y", u"z", u"e", u"g", u"i", u"zz"}));
  // Delete does not sort either.
  list.Delete(0);
  EXPECT_EQ(list.Items(), (Items{u"b", u"f", u"y", u"z", u"e", u"g", u"i", u"zz"}));
  // Insert puts an item where it is told, sorted list or not.
  list.Insert(0, u"zz");
  EXPECT_EQ(list.Get(0), u"zz");
}

TEST(WorkListSorted, LoadingAddsOneByOne) {
  const std::u16string text =
      u"000200,ホン\r\n000100,ショセキ\r\n000100,しょせき\r\nABC\r\nabc\r\n";
  WorkList sorted(true);
  sorted.SetText(text);
  EXPECT_EQ(sorted.Items(),
            (Items{u"000100,しょせき", u"000100,ショセキ", u"000200,ホン", u"ABC", u"abc"}));
  EXPECT_EQ(sorted.Text(), u"000100,しょせき\r\n000100,ショセキ\r\n000200,ホン\r\nABC\r\nabc\r\n");

  WorkList plain(false);
  plain.SetText(text);
  EXPECT_EQ(plain.Items(),
            (Items{u"000200,ホン", u"000100,ショセキ", u"000100,しょせき", u"ABC", u"abc"}));
  EXPECT_EQ(plain.Text(), text);

  // A list assigned its own items keeps them.
  plain.Assign(plain.Items());
  EXPECT_EQ(plain.Count(), 5);
  sorted.Assign(sorted.Items());
  EXPECT_EQ(sorted.Count(), 5);

  sorted.SetText(u"");
  EXPECT_EQ(sorted.Count(), 0);
}

TEST(WorkListSorted, ManyLinesStaySorted) {
  std::mt19937 random(5);
  const std::u16string kana = u"あいうアイウｱｲAaBb12";
  Items lines(3000);
  for (auto& line : lines) {
    line = AccessionText(random() % 500) + u",";
    for (int k = 0; k < 3; ++k) line.push_back(kana[random() % kana.size()]);
  }
  WorkList list = SortedOf(lines);
  ASSERT_EQ(list.Count(), 3000);
  // A whole assignment gives the very list that adding each line gives.
  WorkList added(true);
  for (const auto& line : lines) added.Add(line);
  EXPECT_EQ(list.Items(), added.Items());
  EXPECT_TRUE(std::is_sorted(list.Items().begin(), list.Items().end(),
                             [](const auto& a, const auto& b) {
                               return CompareListText(a, b) < 0;
                             }));
  Items expected = lines;
  std::sort(expected.begin(), expected.end());
  Items got = list.Items();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, expected);
}

// The list box's search written against CompareListText, for lists that Put
// and Insert have left in any order.
int ReferenceAddIndex(const Items& items, const std::u16string& text) {
  int min = 0, max = static_cast<int>(items.size()) - 1;
  while (min <= max) {
    const int mid = (min + max) / 2;
    const int c = CompareListText(text, items[static_cast<size_t>(mid)]);
    if (c == 0) return mid;
    if (c < 0) {
      max = mid - 1;
    } else {
      min = mid + 1;
    }
  }
  return min;
}

TEST(WorkListSorted, AddMatchesTheSearchOnScrambledLists) {
  std::mt19937 random(9);
  const char16_t alphabet[] = {u'a', u'B', u'ｂ', u'あ', u'ア', u'ｱ', u'1', u'ー', u'字', u','};
  auto word = [&] {
    std::u16string w;
    const int length = static_cast<int>(random() % 4);
    for (int k = 0; k < length; ++k) w.push_back(alphabet[random() % std::size(alphabet)]);
    return w;
  };
  WorkList list(true);
  for (int step = 0; step < 3000; ++step) {
    const unsigned op = random() % 10;
    if (op == 0 && list.Count() > 0) {
      list.Put(static_cast<int>(random() % list.Count()), word());
    } else if (op == 1) {
      list.Insert(static_cast<int>(random() % (list.Count() + 1)), word());
    } else if (op == 2 && list.Count() > 0) {
      list.Delete(static_cast<int>(random() % list.Count()));
    } else {
      const std::u16string w = word();
      const int expected = ReferenceAddIndex(list.Items(), w);
      ASSERT_EQ(list.Add(w), expected) << ToUtf8(w);
    }
  }
}

TEST(WorkListPlain, Operations) {
  WorkList list;
  EXPECT_FALSE(list.Sorted());
  EXPECT_EQ(list.Add(u"b"), 0);
  EXPECT_EQ(list.Add(u"a"), 1);
  list.Insert(99, u"end");
  list.Insert(-3, u"start");
  EXPECT_EQ(list.Items(), (Items{u"start", u"b", u"a", u"end"}));
  EXPECT_EQ(list.Get(-1), u"");
  EXPECT_EQ(list.Get(4), u"");
  list.Put(4, u"x");
  list.Put(-1, u"x");
  list.Delete(4);
  list.Delete(-1);
  EXPECT_EQ(list.Count(), 4);
  list.Put(2, u"A");
  list.Delete(0);
  EXPECT_EQ(list.Items(), (Items{u"b", u"A", u"end"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
}

TEST(WorkListPlain, IndexOfIgnoresCase) {
  WorkList list;
  list.Assign({u"Apple", u"apple", u"ＡＢＣ", u"İx", u"ab"});
  struct Case {
    std::u16string text;
    int index;
  };
  const Case cases[] = {
      {u"APPLE", 0}, {u"apple", 0}, {u"ａｂｃ", 2}, {u"ABC", -1},
      {u"ix", 3},    {u"AB", 4},    {u"a", -1},     {u"", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(list.IndexOf(c.text), c.index) << ToUtf8(c.text);
  list.Add(u"");
  EXPECT_EQ(list.IndexOf(u""), 5);
}

TEST(WorkListPlain, CommaText) {
  WorkList list;
  list.SetCommaText(u"19, \"a b\",,c,");
  EXPECT_EQ(list.Items(), (Items{u"19", u"a b", u"", u"c", u""}));
  EXPECT_EQ(list.CommaText(), u"19,\"a b\",\"\",c,\"\"");
  WorkList sorted(true);
  sorted.SetCommaText(u"c,B,a");
  EXPECT_EQ(sorted.Items(), (Items{u"a", u"B", u"c"}));
  sorted.SetCommaText(u"");
  EXPECT_EQ(sorted.Count(), 0);
}

}  // namespace
}  // namespace kv
