/*
 * Reads a book page by finding fixed labels, taking a window of limited length behind each and
 * cutting the value at an end mark. The rows do not depend on one another, since each searches the
 * whole page and looks at its own field. They differ in when they count: title to description at
 * the label, the author profile once a "br>" follows its label, the others when the value is
 * found.
 */
#include "formats/books_in_print_page.h"

#include "formats/ndl_search_page.h"
#include "formats/page_text.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kv {

std::string BooksInPrintUrl(const ServiceHost& booksInPrint, std::u16string_view code) {
  return booksInPrint.Origin() + "/book-details/" + EncodeLookupCode(code);
}

int ParseBooksInPrintPage(std::u16string_view t, FetchedSyosi& f) {
  int count = 0;
  // Rows counted on their label: the label counts even when the value's
  // mark is missing.
  if (f.title.empty()) {
    if (auto w = LabelWindow(t, u"title>", 6, 300)) {
      ++count;
      if (auto v = UpTo(*w, u" |")) f.title = std::u16string(*v);
    }
  }
  if (f.writer[0].empty()) {
    if (auto w = LabelWindow(t, u"著：", 2, 100)) {
      ++count;
      if (auto v = UpTo(*w, u"<")) f.writer[0] = ReplaceHalfSpaces(*v, u"　");
    }
  }
  if (f.publisher.empty()) {
    if (auto w = LabelWindow(t, u"出版社：", 4, 100)) {
      ++count;
      if (auto v = UpTo(*w, u"<")) f.publisher = std::u16string(*v);
    }
  }
  if (f.naiyou.empty()) {
    if (auto w = LabelWindow(t, u"introduction_content_text", 30, 1000)) {
      ++count;
      std::u16string_view description = UpToOrAll(*w, u"</div");
      const size_t profile = w->find(u"著者プロフィール");
      if (profile != std::u16string_view::npos) {
        // Text before the profile, when it ends with the database's own
        // break mark; otherwise the rule of a description without one.
        if (auto v = UpTo(w->substr(0, profile + 1), u"<br><br>【")) description = *v;
      }
      f.naiyou = StripSpacesAndBreaks(description);
    }
  }
  if (f.writerProfile.empty()) {
    if (auto w = LabelWindow(t, u"著者プロフィール", 11, 1000)) {
      if (auto w2 = LabelWindow(*w, u"br>", 3, 800)) {
        ++count;
        // A window without "</div" has been counted already, and the profile stays empty.
        auto v = UpTo(*w2, u"</div");
        f.writerProfile = v ? StripSpacesAndBreaks(*v) : std::u16string();
      }
    }
  }
  // Rows counted when their value is found.
  struct Row {
    std::u16string_view label;
    int skip;
    std::u16string_view end;
    std::u16string* field;
  };
  // In "ページ数：320ページ" the skip of 5 passes the label, and the value ends at the next "ページ", giving
  // 320.
  const Row rows[] = {
      {u"判型：", 3, u"<", &f.hanb},
      {u"ページ数：", 5, u"ページ", &f.pages},
      {u"定価：", 3, u"円", &f.teika},
  };
  for (const Row& row : rows) {
    // A field that already has a value is neither overwritten nor counted.
    if (!row.field->empty()) continue;
    if (auto w = LabelWindow(t, row.label, row.skip, 20)) {
      if (auto v = UpTo(*w, row.end)) {
        *row.field = std::u16string(*v);
        ++count;
      }
    }
  }
  if (f.pubDate.empty()) {
    if (auto w = LabelWindow(t, u"発行年月日：", 6, 20)) {
      if (auto v = UpTo(*w, u"<")) {
        f.pubDate = NormalizePubDate(std::u16string(*v));
        ++count;
      }
    }
  }
  return count;
}

BooksInPrintResult ParseBooksInPrintText(std::u16string_view page) {
  BooksInPrintResult result;
  result.count = ParseBooksInPrintPage(page, result.fields);
  return result;
}

std::u16string NormalizePubDate(std::u16string text) {
  return ReplaceFirst(ReplaceFirst(std::move(text), u"年", u"."), u"月", u"");
}

std::u16string StripSpacesAndBreaks(std::u16string_view text) {
  // Spaces go before the tags, so "A<br >B" first becomes "A<br>B" and then "AB". Spaces inside
  // the text go as well: "New York" becomes "NewYork".
  std::u16string out = DeleteToFixpoint(text, u"\n");
  out = DeleteToFixpoint(out, u" ");
  return DeleteToFixpoint(out, u"<br>");
}

}  // namespace kv
