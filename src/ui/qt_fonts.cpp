/*
 * Chooses substitute font families for the font names in a form's design. A name is sorted by the
 * words found in it into proportional gothic, fixed gothic or mincho, and each class has a list in
 * order of preference. DesignFont hands the whole list to Qt, which falls back along it when a
 * family is not installed.
 */
#include "ui/qt_fonts.h"

#include <algorithm>

#include "ui/qt_text.h"

namespace kv {

namespace {

bool Has(std::u16string_view s, std::u16string_view part) {
  return s.find(part) != std::u16string_view::npos;
}

const QStringList& ProportionalGothic() {
  static const QStringList families = {
      QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
      QStringLiteral("Noto Sans CJK JP"), QStringLiteral("Noto Sans JP"),
      QStringLiteral("VL PGothic"), QStringLiteral("TakaoPGothic"),
      QStringLiteral("IPAGothic"), QStringLiteral("Sans Serif")};
  return families;
}

const QStringList& FixedGothic() {
  static const QStringList families = {
      QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"),
      QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("VL Gothic"),
      QStringLiteral("TakaoGothic"), QStringLiteral("IPAPGothic"),
      QStringLiteral("Monospace")};
  return families;
}

const QStringList& Mincho() {
  static const QStringList families = {
      QStringLiteral("IPAPMincho"), QStringLiteral("IPAMincho"),
      QStringLiteral("Noto Serif CJK JP"), QStringLiteral("IPAPGothic"),
      QStringLiteral("Serif")};
  return families;
}

}  // namespace

QStringList FontFamiliesFor(std::u16string_view name) {
  bool gothic = Has(name, u"ゴシック") || Has(name, u"Gothic") || Has(name, u"gothic");
  bool mincho = Has(name, u"明朝") || Has(name, u"Mincho") || Has(name, u"mincho");
  // "Ｐ" (full or half width) or "UI" marks the proportional faces.
  bool proportional = Has(name, u"Ｐ") || Has(name, u"P") || Has(name, u"UI");
  // Gothic is tested before mincho. "MS UI Gothic" holds both "Gothic" and "UI" and gets the
  // proportional list; "ＭＳ ゴシック" has no such mark and gets the fixed one.
  if (gothic) return proportional ? ProportionalGothic() : FixedGothic();
  if (mincho) return Mincho();
  // A copy, so that prepending the asked-for name leaves the shared static list unchanged. An
  // empty name adds nothing and gives the plain proportional list.
  QStringList families = ProportionalGothic();
  if (!name.empty()) families.prepend(ToQString(name));
  return families;
}

QFont DesignFont(std::u16string_view designName, int pixels) {
  QFont font;
  QStringList families = FontFamiliesFor(designName);
  font.setFamilies(families);
  // Qt accepts only pixel sizes above zero, so a height of 0 or less becomes 1.
  font.setPixelSize(std::max(pixels, 1));
  font.setStyleHint(QFont::SansSerif);
  return font;
}

}  // namespace kv
