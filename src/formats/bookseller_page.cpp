/*
 * Takes book data from two pages by fixed labels, each row cutting a short window at its label and
 * a value up to an end mark. The product parser works on a copy of the page without quotes, so its
 * labels are written without them. Its rows run in a needed order: the item name stands in for a
 * missing title, and the publisher's text goes either to the description or to syuuroku, not to
 * both. The price parser reads its page as it comes and fills only the price.
 */
#include "formats/bookseller_page.h"

#include <algorithm>

#include "formats/page_text.h"
#include "platform/settings.h"
#include "platform/text.h"

namespace kv {
namespace {

// Labels and marks as the page's markup reads once its quotes are gone.
constexpr std::u16string_view kNoSuchProduct = u"商品が存在しません";
constexpr std::u16string_view kPublisherText = u">出版社内容情報";
constexpr char16_t kUsedMark = u'_';

// "LABEL" +SKIP, WIDTH; then "MARK" +MARK_SKIP, MARK_WIDTH: the nested
// window of a two-step row, or nothing.
std::optional<std::u16string_view> TwoStep(std::u16string_view text, std::u16string_view label,
                                           int skip, size_t width, std::u16string_view mark,
                                           int markSkip, size_t markWidth) {
  auto w = LabelWindow(text, label, skip, width);
  if (!w) return std::nullopt;
  return LabelWindow(*w, mark, markSkip, markWidth);
}

std::u16string Deleted(std::u16string_view text, std::u16string_view pattern) {
  return DeleteToFixpoint(text, pattern);
}

// The writer row of the "author=" occurrence at AT (npos: none).
std::optional<std::u16string> AuthorAt(std::u16string_view text, size_t at) {
  if (at == std::u16string_view::npos) return std::nullopt;
  // The cut at AT makes this occurrence the first one the label search meets. In "author=12>NAME<"
  // the value is NAME.
  auto w = LabelWindow(text.substr(at), u"author=", 7, 1000);
  if (!w) return std::nullopt;
  auto w2 = LabelWindow(*w, u">", 1, 200);
  if (!w2) return std::nullopt;
  auto v = UpTo(*w2, u"<");
  if (!v) return std::nullopt;
  return std::u16string(*v);
}

}  // namespace

std::string BooksellerProductUrl(const ServiceHost& bookseller, std::u16string_view code) {
  return bookseller.Origin() + "/f/dsg-01-" + EncodeLookupCode(code);
}

std::string BooksellerPriceUrl(const ServiceHost& bookseller2, std::u16string_view code) {
  return bookseller2.Origin() + "/book/" + EncodeLookupCode(code);
}

int ParseBooksellerPage(std::u16string_view page, FetchedSyosi& f) {
  std::u16string text;
  text.reserve(page.size());
  std::copy_if(page.begin(), page.end(), std::back_inserter(text),
               [](char16_t c) { return c != u'"'; });
  // Asked of the whole page before the head is cut, and before a field is touched.
  if (text.find(kNoSuchProduct) != std::u16string::npos) return 0;
  // The first marker in list order wins, even when another stands earlier in the page. Twelve
  // units go from its start whatever its own length (11, 8 or 9). A <title> before the marker goes
  // too, and the title then comes from the item name.
  for (std::u16string_view marker : {u"ほしいものリストに追加", u"共通_右カラム下",
                                     u"ヘッダー　ここまで"}) {
    const size_t at = text.find(marker);
    if (at == std::u16string::npos) continue;
    text.erase(0, std::min(text.size(), at + 12));
    break;
  }

  int count = 0;
  std::u16string_view t = text;
  if (f.teika.empty()) {
    if (auto w = LabelWindow(t, u"&yen;", 5, 10)) {
      f.teika = IntText(LeadingInt(Deleted(*w, u",")));
      ++count;
    }
  }
  if (f.title.empty()) {
    if (auto w = LabelWindow(t, u"<title>", 7, 2000)) {
      // Only a space before the first tag ends a title; a title without one
      // gives nothing here and comes from the item name below.
      const size_t space = w->find(u' ');
      if (space != std::u16string_view::npos && space < w->find(u'<')) {
        f.title = std::u16string(w->substr(0, space));
        ++count;
      }
      // In "<title>T / W - S" the title is T and the writer W. This row is reached only when the
      // title was empty on entry.
      if (f.writer[0].empty()) {
        if (auto a = LabelWindow(*w, u" / ", 3, 300)) {
          if (auto v = UpTo(*a, u" - ")) {
            f.writer[0] = std::u16string(*v);
            ++count;
          }
        }
      }
    }
  }
  if (f.title.empty()) {
    if (auto w = LabelWindow(t, u"itemprop=name> ", 15, 500)) {
      if (auto v = UpTo(*w, u"</")) {
        std::u16string title = ReplaceToFixpoint(*v, u"<br> ", u"／");
        f.title = ReplaceToFixpoint(title, u" - ", u"－");
        ++count;
      }
    }
  }
  // Writer 2 is always the page's second "author=", whether or not writer 1
  // came from this page.
  const size_t author1 = text.find(u"author=");
  const size_t author2 =
      author1 == std::u16string::npos ? author1 : text.find(u"author=", author1 + 1);
  // Both values are read before either mark is written, because AuthorAt needs the whole "author="
  // at its position.
  const auto writer1 = AuthorAt(t, author1);
  const auto writer2 = AuthorAt(t, author2);
  if (f.writer[0].empty() && writer1) {
    f.writer[0] = *writer1;
    ++count;
  }
  if (author1 != std::u16string::npos) text[author1] = kUsedMark;
  if (f.writer[1].empty() && writer2) {
    f.writer[1] = *writer2;
    ++count;
  }
  if (author2 != std::u16string::npos) text[author2] = kUsedMark;
  t = text;

  if (f.publisher.empty()) {
    if (auto w = TwoStep(t, u"publisher-key=", 14, 1000, u">", 1, 200)) {
      if (auto v = UpTo(*w, u"<")) {
        f.publisher = std::u16string(*v);
        ++count;
      }
    }
  }
  if (f.bunrui.empty()) {
    if (auto w = LabelWindow(t, u"NDC分類 ", 6, 50)) {
      if (auto v = UpTo(*w, u"<")) {
        // Only the bare letter is turned into a number. Any other value loses its first K, so
        // "K913" becomes "913".
        if (*v == u"E") f.bunrui = u"726.6";
        else if (*v == u"C") f.bunrui = u"726.1";
        else f.bunrui = ReplaceFirst(std::u16string(*v), u"K", u"");
        ++count;
      }
    }
  }
  if (f.formatSize.empty()) {
    // In "サイズ B6判／ページ数 320p／高さ 19cm<" this row gives B6判, and the page and height rows below give
    // 320p and 19cm. The "／" that opens one label also ends the value before it.
    if (auto w = LabelWindow(t, u"サイズ ", 4, 50)) {
      if (auto v = UpTo(*w, u"／")) {
        f.formatSize = std::u16string(*v);
        ++count;
      }
    }
  }
  if (f.pubDate.empty()) {
    // The date stands before its label, so the first window opens 11 units ahead of it. In
    // ">（2020/05発売）" the label starts 9 units after the ">", so the window still holds ">（", and
    // the value 2020/05 is stored as 2020.05.
    if (auto w = TwoStep(t, u"発売）", -11, 50, u">（", 2, 30)) {
      if (auto v = UpTo(*w, u"発売")) {
        f.pubDate = ReplaceToFixpoint(*v, u"/", u".");
        ++count;
      }
    }
  }
  if (f.pages.empty()) {
    if (auto w = LabelWindow(t, u"／ページ数 ", 6, 50)) {
      if (auto v = UpTo(*w, u"／")) {
        f.pages = std::u16string(*v);
        ++count;
      }
    }
  }
  if (f.size.empty()) {
    if (auto w = LabelWindow(t, u"／高さ ", 4, 50)) {
      if (auto v = UpTo(*w, u"<")) {
        f.size = std::u16string(*v);
        ++count;
      }
    }
  }
  bool descriptionRowsRan = false;
  bool fromPublisher = false;
  if (f.naiyou.empty()) {
    descriptionRowsRan = true;
    if (auto w = TwoStep(t, u">内容説明<", 20, 2000, u">", 1, 2000)) {
      if (auto v = UpTo(*w, u"<")) {
        f.naiyou = std::u16string(*v);
        ++count;
      }
    }
    if (f.naiyou.empty()) {
      if (auto w = TwoStep(t, kPublisherText, 8, 2000, u"p>", 2, 2000)) {
        if (auto v = UpTo(*w, u"</p")) {
          f.naiyou = std::u16string(*v);
          fromPublisher = true;
          ++count;
        }
      }
    }
  }
  // A description that came from elsewhere leaves fromPublisher false, so the publisher's text is
  // kept here. Without the flag the same text would fill both fields.
  if (!fromPublisher && f.syuuroku.empty()) {
    if (auto w = TwoStep(t, kPublisherText, 8, 2000, u"p>", 2, 2000)) {
      if (auto v = UpTo(*w, u"</p")) {
        f.syuuroku = Deleted(Deleted(*v, u"<br>"), u"<BR>");
        ++count;
      }
    }
  }
  if (f.mokuzi.empty()) {
    if (auto w = TwoStep(t, u">目次<", 4, 2000, u"<p>", 3, 2000)) {
      if (auto v = UpTo(*w, u"</p")) {
        f.mokuzi = ReplaceToFixpoint(*v, u"<br/>", u"／");
        ++count;
      }
    }
  }
  if (f.writerProfile.empty()) {
    if (auto w = LabelWindow(t, u">著者等紹介<", 7, 2000)) {
      // A "<b>" anywhere in the window wins over an earlier "<p>". Both are three units long, so
      // one skip serves.
      std::u16string_view mark = w->find(u"<b>") != std::u16string_view::npos ? u"<b>" : u"<p>";
      if (auto w2 = LabelWindow(*w, mark, 3, 2000)) {
        if (auto v = UpTo(*w2, u"<br/>")) {
          std::u16string profile(*v);
          const size_t note = profile.find(u"（本データは");
          if (note != std::u16string::npos) {
            profile.erase(note);
            ++count;
            // This pattern contains "<b>" and "<br />", so it must be turned before either is
            // deleted, or the "/:/" separator would be lost.
            profile = ReplaceToFixpoint(profile, u"<br /><br /><b>", u"/:/");
            profile = Deleted(Deleted(profile, u"<b>"), u"</b>");
            profile = ReplaceToFixpoint(profile, u"<br>", u"／");
          }
          f.writerProfile = Deleted(profile, u"<br />");
        }
      }
    }
  }
  // Cleans only a description these rows looked for; one filled before the call stays untouched.
  if (descriptionRowsRan && !f.naiyou.empty()) {
    f.naiyou = CleanHtmlText(Deleted(Deleted(f.naiyou, u"<br>"), u"<BR>"));
  }
  return count;
}

int ParseBooksellerPricePage(std::u16string_view page, FetchedSyosi& f) {
  if (!f.teika.empty()) return 0;
  auto w = TwoStep(page, u">価格<", 4, 500, u"dd>", 4, 30);
  if (!w) return 0;
  auto v = UpTo(*w, u"税込");
  if (!v) return 0;
  // "1,100" loses its comma, reads as 1100 and gives a list price of 1000. A price of 1 gives 0
  // and is refused below.
  const int64_t listPrice = TaxIncludedToListPrice(LeadingInt(Deleted(*v, u",")));
  if (listPrice < 1) return 0;
  f.teika = IntText(listPrice);
  return 1;
}

BooksellerResult ParseBooksellerText(std::u16string_view page) {
  BooksellerResult result;
  result.count = ParseBooksellerPage(page, result.fields);
  return result;
}

BooksellerResult ParseBooksellerPriceText(std::u16string_view page) {
  BooksellerResult result;
  result.count = ParseBooksellerPricePage(page, result.fields);
  return result;
}

}  // namespace kv
