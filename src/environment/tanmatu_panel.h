#pragma once
// The terminal-options panel Ptanmatu ("書誌登録の端末設定", menu item N31),
// the barcode-format panel Pbarcodeformat opened from it, and the
// explanation panel PopacExp of the OPAC submenu.
//
// Each option handler writes its row into the grid SGtanmatu and takes
// effect at once for this run; the option file is rewritten only by "登録"
// or a Yes to the save question when the panel is left with changes.
#include <string>
#include <string_view>

namespace kv {

class TMainForm;
struct LogState;
struct StoreContext;
struct TanmatuState;

// What the handlers work on; every member must outlive the wiring.
struct TanmatuPanel {
  StoreContext& store;
  TanmatuState& state;
  LogState& log;
  // The lookups' data range of the system settings; set by the (disabled)
  // range combo. May be null.
  int* webDataRange = nullptr;
};

inline constexpr std::u16string_view kTanmatuSaveQuestion =
    u"設定変更が保存されていません！登録しますか?";
inline constexpr std::u16string_view kTanmatuSaveCaption = u"設定登録の確認";
inline constexpr std::u16string_view kBunALCaution =
    u"このオプションには通常はチェックを付けないで下さい。個別館書誌の分類記号に、E･C･P･K以外の"
    u"簡易分類を使用しなければいけない特別な理由がある場合のみチェックを付けます。チェックを付ける"
    u"と、分類記号の入力値の不正を正しく検査出来なくなるので、分類記号の入力には十分注意して下さ"
    u"い。";
inline constexpr std::u16string_view kBunALCautionCaption = u"簡易分類設定の注意";
inline constexpr std::u16string_view kBunALResetMessage = u"設定を解除しました。";

// Assigns the handlers below to the events of N31, Bsavetanmatu,
// Ptanmatuclose, the option controls, Bbarmode, Bbfclose, saveopacuse and
// LclosePopac. Start-up wires the panel before the option file is loaded,
// so that the loader's check-box changes run CBbunALClick and
// CBchuwagakiClick.
void WireTanmatuPanel(TMainForm& form, const TanmatuPanel& panel);

// Panel commands.
void N31Click(TMainForm& form, const TanmatuPanel& panel);
void BsavetanmatuClick(TMainForm& form, const TanmatuPanel& panel);
void PtanmatucloseClick(TMainForm& form, const TanmatuPanel& panel);

// Option handlers.
void CBautoloadClick(TMainForm& form, const TanmatuPanel& panel);
void CBndlkenClick(TMainForm& form, const TanmatuPanel& panel);
void CBschoolClick(TMainForm& form, const TanmatuPanel& panel);
void CBsintyakuClick(TMainForm& form, const TanmatuPanel& panel);
void CBkobetuminyuuClick(TMainForm& form, const TanmatuPanel& panel);
void CBkobetukanhokanClick(TMainForm& form, const TanmatuPanel& panel);
void CBhuriganaClick(TMainForm& form, const TanmatuPanel& panel);
void CBbunEClick(TMainForm& form, const TanmatuPanel& panel);  // CBbunE, CBbunC, CBbunP, CBbunK
void CBbunALClick(TMainForm& form, const TanmatuPanel& panel);
void CBwebdatahaniClick(TMainForm& form, const TanmatuPanel& panel);
void CBtosyoautoClick(TMainForm& form, const TanmatuPanel& panel);
void CBchuwagakiClick(TMainForm& form, const TanmatuPanel& panel);

// Barcode-format panel and OPAC explanation panel.
void BbarmodeClick(TMainForm& form);
void BbfcloseClick(TMainForm& form);
void saveopacuseClick(TMainForm& form);
void LclosePopacClick(TMainForm& form);

// The four replacement flags of row 8: "1111" with the n-th character "0"
// when the n-th of CBbunE, CBbunC, CBbunP, CBbunK is unchecked.
std::u16string BunShortcutFlags(const TMainForm& form);

}  // namespace kv
