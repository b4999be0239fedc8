#pragma once
// The form's fonts on Linux. The design names the Windows Japanese fonts;
// the window uses the IPA fonts from Debian (fonts-ipafont-gothic), with
// other Japanese fonts as fall-backs.
#include <QFont>
#include <QStringList>
#include <string_view>

namespace kv {

// The font families to ask for, best first, for a design font name:
// proportional gothic ("ＭＳ Ｐゴシック", "MS UI Gothic"), fixed gothic
// ("ＭＳ ゴシック"), mincho; any other name is tried as given before the
// proportional gothic.
QStringList FontFamiliesFor(std::u16string_view designName);

// A font of DESIGN_NAME PIXELS high (the em height, as the form gives it).
QFont DesignFont(std::u16string_view designName, int pixels);

}  // namespace kv
