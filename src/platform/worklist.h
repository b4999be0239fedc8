#pragma once
// The working lists: the hidden list boxes of the form, used as in-memory
// lists of text lines. A sorted list behaves exactly as the class library's
// sorted list box does, since several stored files depend on its order.
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// The order of the sorted lists: the ICU "ja" collator at tertiary strength
// applied to 1:1 lower-cased copies, ties broken by the UTF-16 units of the
// originals, so the order is total and deterministic. <0, 0, >0.
int CompareListText(std::u16string_view a, std::u16string_view b);

class WorkList {
 public:
  explicit WorkList(bool sorted = false) : sorted_(sorted) {}

  bool Sorted() const { return sorted_; }
  int Count() const { return static_cast<int>(items_.size()); }
  // An index outside 0..Count()-1 reads as an empty text.
  const std::u16string& Get(int index) const;
  // Replaces item INDEX in place; a sorted list is not sorted again. An
  // index outside the list changes nothing, here and in Delete.
  void Put(int index, std::u16string text);
  // Unsorted: appends. Sorted: the list box's binary-search insertion (an
  // equal item goes before its equal), which on a list left unsorted by Put
  // still gives the list box's index. Returns the index of the new item.
  int Add(std::u16string text);
  // Inserts at INDEX (clamped to 0..Count()), sorted or not.
  void Insert(int index, std::u16string text);
  void Delete(int index);
  void Clear() { items_.clear(); }
  // The index of the first item equal to TEXT ignoring letter case, as the
  // list box finds an exact string; -1 when there is none.
  int IndexOf(std::u16string_view text) const;

  // Comma text of all items (JoinCommaText), and its assignment: the list
  // is cleared and the fields of SplitCommaText are added one by one.
  std::u16string CommaText() const;
  void SetCommaText(std::u16string_view text);
  // The items as lines, each followed by CR LF; its assignment clears the
  // list and adds the lines of SplitLines one by one.
  std::u16string Text() const;
  void SetText(std::u16string_view text);
  // Clears the list and adds LINES one by one (a sorted list sorts them).
  void Assign(const std::vector<std::u16string>& lines);
  void Assign(std::vector<std::u16string>&& lines);

  const std::vector<std::u16string>& Items() const { return items_; }

 private:
  bool sorted_;
  std::vector<std::u16string> items_;
};

}  // namespace kv
