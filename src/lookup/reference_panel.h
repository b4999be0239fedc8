#pragma once
// The smaller commands around the lookup: the reference panel Psansyou
// (another item's stored records as the start of the current one), the
// re-search buttons beside the ISBN, and the national library's pages
// opened in the browser (the authority search and the record page).
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kReferenceNotFoundMessage = u"指定した書誌が見つかりません！";
inline constexpr std::u16string_view kNoWebPageMessage = u"WEBページを表示できません!";
inline constexpr std::u16string_view kNoAuthorityPageMessage = u"典拠ページを表示できません!";

// The reference step: the barcode of Esansyounum decoded into
// sansyouNumber, its status read (with its usual effects on the form) and,
// for a number in use, its bibliographic record shown in Mbsansyou;
// 参照する is enabled only when that record was read.
void ReferOtherSyosi(Program& program);

void N30Click(Program& program);            // 他の書誌を参照: shows the panel
void EsansyounumKeyPress(Program& program, char16_t& key);
void BsanenterClick(Program& program);
void BoksansyouClick(Program& program);     // 参照する: loads the referenced records
void BsanagainClick(Program& program);      // 再入力
void BcansansyouClick(Program& program);    // 中止
void BndlagainClick(Program& program);      // 再検索: the lookup of Eisbn
void BndlsaiClick(Program& program);        // NDL再検索: marks the remarks field
void BndlWebClick(Program& program);        // WEB表示: the record's page

// Opens the national library's authority search for NAME (cut before its
// first "∥") in the browser; nothing for an empty name.
void OpenAuthorityPage(Program& program, std::u16string_view name);
// Opens URL in the browser when it is an absolute http or https address,
// else shows REFUSED_MESSAGE.
void OpenWebPage(Program& program, std::u16string_view url, std::u16string_view refusedMessage);

// Points the events of N30, the reference panel's controls, Bndlagain,
// Bndlsai and BndlWeb at the handlers above.
void WireReferencePanel(Program& program);

}  // namespace kv
