#pragma once
// The buttons and labels around the base-record fields: the authority
// buttons ("典拠") of the four authors and of the subject heading, the list
// of subject terms, the subject-heading lists of the notes page, the "×"
// and "△" labels of the five note memos, "表示初期化" and "再構成".
//
// Pages open in the browser through the launcher, and only absolute http
// or https addresses: anything else is reported as a page that cannot be
// shown.
#include <string_view>

namespace kv {

class Program;

inline constexpr std::u16string_view kTenkyoPageUnavailableMessage = u"典拠ページを表示できません!";

// Opens URL in the browser when it is an absolute http or https address;
// otherwise shows kTenkyoPageUnavailableMessage.
void OpenTenkyoPage(Program& program, std::u16string_view url);

// "典拠" of author K (1 to 4).
void BtenkyoWriterClick(Program& program, int k);
// "典拠" of the subject heading: its terms into CBtenkyokenmei and the
// authority search for the first.
void BtenkyoKClick(Program& program);

// Points the events at the handlers. PROGRAM must outlive the form's use of
// them.
void WireBaseTools(Program& program);

}  // namespace kv
