#include "platform/worklist.h"

#include <unicode/ucol.h>

#include <algorithm>
#include <climits>

#include "platform/text.h"

namespace kv {

namespace {

// One collator for the whole run: opening one costs far more than a
// comparison, and ucol_strcoll and ucol_getSortKey on a shared collator are
// safe from any thread. Null when ICU has no collation data; the order is
// then the unit order.
const UCollator* ListCollator() {
  static const UCollator* const collator = [] {
    UErrorCode status = U_ZERO_ERROR;
    UCollator* c = ucol_open("ja", &status);
    if (U_FAILURE(status)) {
      if (c != nullptr) ucol_close(c);
      return static_cast<UCollator*>(nullptr);
    }
    ucol_setStrength(c, UCOL_TERTIARY);
    return c;
  }();
  return collator;
}

int32_t Length32(size_t size) {
  return size > static_cast<size_t>(INT32_MAX) ? INT32_MAX : static_cast<int32_t>(size);
}

int Sign(int v) { return (v > 0) - (v < 0); }

// The collation key of TEXT's lower-cased copy: comparing two keys bytewise
// gives what ucol_strcoll gives for the two copies. Empty without a collator.
std::string ListKey(std::u16string_view text) {
  const UCollator* collator = ListCollator();
  if (collator == nullptr) return std::string();
  const std::u16string lower = LowerSimple(text);
  std::string key(64 + lower.size() * 3, '\0');
  for (;;) {
    const int32_t need =
        ucol_getSortKey(collator, lower.data(), Length32(lower.size()),
                        reinterpret_cast<uint8_t*>(key.data()), Length32(key.size()));
    if (need <= 0) return std::string();
    // NEED counts the terminating zero, which the key does not keep.
    if (static_cast<size_t>(need) <= key.size()) {
      key.resize(static_cast<size_t>(need) - 1);
      return key;
    }
    key.resize(static_cast<size_t>(need));
  }
}

// CompareListText of two texts with their lower-cased copies.
int CompareBothLowered(std::u16string_view lowerA, std::u16string_view a,
                       std::u16string_view lowerB, std::u16string_view b) {
  const UCollator* collator = ListCollator();
  if (collator != nullptr) {
    const UCollationResult r = ucol_strcoll(collator, lowerA.data(), Length32(lowerA.size()),
                                            lowerB.data(), Length32(lowerB.size()));
    if (r != UCOL_EQUAL) return r == UCOL_LESS ? -1 : 1;
  }
  return Sign(a.compare(b));
}

// CompareListText with A already lower-cased, as a search uses it: the new
// text is folded once, not once per comparison, and B into a buffer kept
// for the thread.
int CompareLowered(std::u16string_view lowerA, std::u16string_view a, std::u16string_view b) {
  thread_local std::u16string lowerB;
  lowerB.assign(b);
  LowerSimpleInPlace(lowerB);
  return CompareBothLowered(lowerA, a, lowerB, b);
}

// True when every item is in order after the one before it, each item
// lower-cased once.
bool InListOrder(const std::vector<std::u16string>& items) {
  std::u16string previous;
  std::u16string current;
  for (size_t i = 0; i < items.size(); ++i) {
    current.assign(items[i]);
    LowerSimpleInPlace(current);
    if (i > 0 && CompareBothLowered(previous, items[i - 1], current, items[i]) > 0) return false;
    previous.swap(current);
  }
  return true;
}

// Equal ignoring case, by the same 1:1 lower-casing as the sorted order;
// as it never changes a length, texts of different lengths always differ.
bool EqualIgnoringCase(std::u16string_view a, std::u16string_view lowerB) {
  if (a.size() != lowerB.size()) return false;
  return LowerSimple(a) == lowerB;
}

}  // namespace

int CompareListText(std::u16string_view a, std::u16string_view b) {
  return CompareLowered(LowerSimple(a), a, b);
}

const std::u16string& WorkList::Get(int index) const {
  static const std::u16string empty;
  if (index < 0 || index >= Count()) return empty;
  return items_[static_cast<size_t>(index)];
}

void WorkList::Put(int index, std::u16string text) {
  if (index < 0 || index >= Count()) return;
  items_[static_cast<size_t>(index)] = std::move(text);
}

int WorkList::Add(std::u16string text) {
  if (!sorted_) {
    items_.push_back(std::move(text));
    return Count() - 1;
  }
  const std::u16string lower = LowerSimple(text);
  // The sorted list box's own search, step by step. It stays defined (and
  // gives the list box's index) on a list left unsorted by Put, where the
  // standard binary searches would not.
  int min = 0;
  int max = Count() - 1;
  while (min <= max) {
    const int mid = min + (max - min) / 2;
    const int c = CompareLowered(lower, text, items_[static_cast<size_t>(mid)]);
    if (c == 0) {
      min = mid;
      break;
    }
    if (c < 0) {
      max = mid - 1;
    } else {
      min = mid + 1;
    }
  }
  items_.insert(items_.begin() + min, std::move(text));
  return min;
}

void WorkList::Insert(int index, std::u16string text) {
  if (index < 0) index = 0;
  if (index > Count()) index = Count();
  items_.insert(items_.begin() + index, std::move(text));
}

void WorkList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  items_.erase(items_.begin() + index);
}

int WorkList::IndexOf(std::u16string_view text) const {
  const std::u16string lower = LowerSimple(text);
  for (int i = 0; i < Count(); ++i) {
    if (EqualIgnoringCase(items_[static_cast<size_t>(i)], lower)) return i;
  }
  return -1;
}

std::u16string WorkList::CommaText() const { return JoinCommaText(items_); }

void WorkList::SetCommaText(std::u16string_view text) { Assign(SplitCommaText(text)); }

std::u16string WorkList::Text() const {
  std::u16string text;
  size_t size = 0;
  for (const auto& item : items_) size += item.size() + 2;
  text.reserve(size);
  for (const auto& item : items_) {
    text += item;
    text += u"\r\n";
  }
  return text;
}

void WorkList::SetText(std::u16string_view text) { Assign(SplitLines(text)); }

void WorkList::Assign(const std::vector<std::u16string>& lines) {
  Assign(std::vector<std::u16string>(lines));
}

void WorkList::Assign(std::vector<std::u16string>&& lines) {
  items_ = std::move(lines);
  if (!sorted_ || items_.size() < 2) return;
  // Files this program and its peers wrote, and lists copied from another
  // sorted list, are in order already: one pass tells, and they are kept.
  if (InListOrder(items_)) return;
  // Adding the lines one by one to the cleared list keeps it sorted at every
  // step, and the order is total (only identical texts compare equal), so
  // the result is the one sorted order of the lines: sorting gives exactly
  // the list the additions would, without their quadratic shifting. Each
  // line is collated once, into a key, instead of at every comparison.
  struct Entry {
    std::string key;
    std::u16string text;
  };
  std::vector<Entry> entries;
  entries.reserve(items_.size());
  for (auto& text : items_) entries.push_back({ListKey(text), std::move(text)});
  std::sort(entries.begin(), entries.end(), [](const Entry& x, const Entry& y) {
    const int byKey = x.key.compare(y.key);
    if (byKey != 0) return byKey < 0;
    return x.text < y.text;
  });
  for (size_t i = 0; i < entries.size(); ++i) items_[i] = std::move(entries[i].text);
}

}  // namespace kv
