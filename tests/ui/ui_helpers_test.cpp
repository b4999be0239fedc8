// The view's pure helpers: scaling arithmetic and the start placement, the
// memo's text and caret mapping, the key mapping and the font choice.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "ui/auto_scaler.h"
#include "ui/key_map.h"
#include "ui/qt_app.h"
#include "ui/qt_fonts.h"
#include "ui/qt_text.h"

namespace kv {
namespace {

// Map scales a rectangle's edges rather than its width, so a shared edge lands on one pixel. At
// scale 2, left 9 becomes 18 and right 9 + 268 = 277 becomes 554, which leaves a width of 536.
TEST(AutoScalerTest, MapsEdgesSoNeighboursStayFlush) {
  AutoScaler s(QSize(915, 650));
  EXPECT_EQ(s.Map({9, 6, 268, 102}), QRect(9, 6, 268, 102));
  // SetClientSize reports whether the size changed; repeating the current size returns false.
  EXPECT_FALSE(s.SetClientSize(QSize(915, 650)));
  EXPECT_TRUE(s.SetClientSize(QSize(1830, 1300)));
  EXPECT_EQ(s.Map({9, 6, 268, 102}), QRect(18, 12, 536, 204));
  EXPECT_EQ(s.FontPixels(11), 22);
  // At an odd scale two touching rectangles still touch.
  s.SetClientSize(QSize(1000, 700));
  QRect a = s.Map({0, 0, 277, 10}), b = s.Map({277, 0, 100, 10});
  // QRect::right() is left + width - 1, so the added 1 gives the edge where the neighbour must
  // start.
  EXPECT_EQ(a.right() + 1, b.left());
  // The scale here is about 1.09 across and 1.08 down, so mapped points are rounded, yet ToDesign
  // must still recover the exact design point.
  EXPECT_EQ(s.ToDesign(QPoint(s.MapX(277), s.MapY(100))), (Point{277, 100}));
}

TEST(AutoScalerTest, FontsFollowTheSmallerScaleAndEmptySizesCountAsDesign) {
  AutoScaler s(QSize(915, 650));
  s.SetClientSize(QSize(1830, 650));
  EXPECT_EQ(s.FontPixels(11), 11);
  s.SetClientSize(QSize(300, 1300));
  // Width is now the smaller scale: 300 / 915 * 11 is about 3.6, which rounds to 4 instead of
  // being cut to 3.
  EXPECT_EQ(s.FontPixels(11), 4);
  s.SetClientSize(QSize(1, 1));
  EXPECT_EQ(s.FontPixels(11), 1);  // never zero
  s.SetClientSize(QSize(0, 0));
  // An empty client area falls back to scale 1 instead of collapsing everything to zero.
  EXPECT_DOUBLE_EQ(s.ScaleX(), 1.0);
}

TEST(AutoScalerTest, StartsCentredAtDesignSizeOrSmallerToFitTheWorkArea) {
  // The second size is what the frame adds around the client, so centring uses 915 + 8 = 923 by
  // 650 + 50 = 700.
  StartPlacement big = PlaceInWorkArea(QSize(915, 650), QSize(8, 50), QRect(0, 0, 1920, 1040));
  EXPECT_EQ(big.client, QSize(915, 650));
  EXPECT_EQ(big.frameTopLeft, QPoint((1920 - 923) / 2, (1040 - 700) / 2));
  // A work area beside a panel on the left.
  StartPlacement offset =
      PlaceInWorkArea(QSize(915, 650), QSize(0, 0), QRect(64, 0, 1000, 800));
  EXPECT_EQ(offset.frameTopLeft.x(), 64 + (1000 - 915) / 2);
  // Too small: the design's proportions, the whole window inside.
  StartPlacement small = PlaceInWorkArea(QSize(915, 650), QSize(8, 50), QRect(0, 0, 800, 600));
  // The frame leaves 792 by 550 for the client. Height is the tighter limit (550 / 650 is about
  // 0.85, 792 / 915 about 0.87), so a client of about 774 by 550 is the largest that keeps the
  // proportions.
  EXPECT_LE(small.client.width() + 8, 800);
  EXPECT_LE(small.client.height() + 50, 600);
  EXPECT_NEAR(static_cast<double>(small.client.width()) / small.client.height(), 915.0 / 650,
              0.01);
  EXPECT_GE(small.frameTopLeft.x(), 0);
  EXPECT_GE(small.frameTopLeft.y(), 0);
}

// The memo text counts a line break as two units, CR LF, while Qt's text counts one. A model
// position therefore drops by one for each break before it: 10, just before the "e", has three
// breaks behind it and becomes 7.
TEST(MemoTextTest, LineBreaksAndCaretPositionsMapBothWays) {
  std::u16string text = u"ab\r\ncd\r\n\r\ne";
  EXPECT_EQ(MemoTextToQt(text), QStringLiteral("ab\ncd\n\ne"));
  EXPECT_EQ(QtTextToMemo(QStringLiteral("ab\ncd\n\ne")), text);
  // Such text does not survive a round trip, since QtTextToMemo writes every break as CR LF.
  EXPECT_EQ(MemoTextToQt(u"a\rb\nc"), QStringLiteral("a\nb\nc"));  // lone CR or LF
  struct Pos {
    int model, qt;
  };
  for (Pos p : {Pos{0, 0}, Pos{2, 2}, Pos{4, 3}, Pos{6, 5}, Pos{8, 6}, Pos{10, 7}, Pos{11, 8}}) {
    EXPECT_EQ(MemoPosToQt(text, p.model), p.qt) << p.model;
    EXPECT_EQ(QtPosToMemo(text, p.qt), p.model) << p.qt;
  }
  EXPECT_EQ(MemoPosToQt(text, 3), 2);    // inside a CR LF: the line's end
  EXPECT_EQ(MemoPosToQt(text, 99), 8);   // past the end
  EXPECT_EQ(QtPosToMemo(text, 99), 11);
  // Surrogate pairs are two units on both sides.
  std::u16string pair = u"𠮷\r\nx";
  // Only the line break shrinks: 2 + 2 + 1 model units become 2 + 1 + 1 in Qt.
  EXPECT_EQ(MemoPosToQt(pair, 5), 4);
  EXPECT_EQ(ToU16(ToQString(pair)), pair);
}

// The key code and the typed characters are checked separately because either can be missing:
// arrows and Alt+X type nothing, Delete drops the text Qt supplies, and an unknown key with text
// gives code 0 but keeps its character. Shift changes only the character, while the keypad flag
// changes only the code of 5.
TEST(KeyMapTest, VirtualKeysAndKeyPressCharacters) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    int vk;
    std::u16string chars;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'A', u"a"},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A', u"A"},
      {Qt::Key_5, Qt::NoModifier, "5", '5', u"5"},
      {Qt::Key_5, Qt::KeypadModifier, "5", 0x65, u"5"},
      {Qt::Key_Return, Qt::NoModifier, "\r", kVkReturn, u"\r"},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", kVkReturn, u"\r"},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", kVkBack, u"\b"},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", kVkEscape, u"\x1b"},
      {Qt::Key_Delete, Qt::NoModifier, "\x7f", kVkDelete, u""},
      {Qt::Key_Left, Qt::NoModifier, "", kVkLeft, u""},
      {Qt::Key_Down, Qt::NoModifier, "", kVkDown, u""},
      {Qt::Key_F1, Qt::NoModifier, "", kVkF1, u""},
      {Qt::Key_V, Qt::ControlModifier, "\x16", 'V', u"\x16"},
      {Qt::Key_X, Qt::AltModifier, "x", 'X', u""},
      {Qt::Key_unknown, Qt::NoModifier, "あ", 0, u"あ"},
      {Qt::Key_Space, Qt::NoModifier, " ", kVkSpace, u" "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(VirtualKeyOf(c.key, c.mods), c.vk);
    EXPECT_EQ(KeyPressCharsOf(c.key, c.mods, c.text), c.chars);
  }
  EXPECT_EQ(ShiftStateOf(Qt::ShiftModifier | Qt::ControlModifier), kShiftDown | kCtrlDown);
  EXPECT_EQ(EditChordOf(Qt::Key_V, Qt::ControlModifier), EditChord::kPaste);
  // Shift+Insert is a second chord for the same paste action.
  EXPECT_EQ(EditChordOf(Qt::Key_Insert, Qt::ShiftModifier), EditChord::kPaste);
  EXPECT_EQ(EditChordOf(Qt::Key_V, Qt::NoModifier), EditChord::kNone);
}

TEST(FontsTest, DesignFontsBecomeTheInstalledJapaneseFonts) {
  // Qt needs a running application object before fonts can be looked up.
  kvtest::QtApp();
  EXPECT_EQ(FontFamiliesFor(u"ＭＳ Ｐゴシック").front(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(FontFamiliesFor(u"MS UI Gothic").front(), QStringLiteral("IPAPGothic"));
  EXPECT_EQ(FontFamiliesFor(u"ＭＳ ゴシック").front(), QStringLiteral("IPAGothic"));
  // A family without a substitute stays first under its own name.
  EXPECT_EQ(FontFamiliesFor(u"Arial").front(), QStringLiteral("Arial"));
  QFont f = DesignFont(u"ＭＳ Ｐゴシック", 11);
  EXPECT_EQ(f.pixelSize(), 11);
  // QFont holds only the requested family; QFontInfo gives the one actually matched, so this fails
  // when the font is not installed.
  QFontInfo info(f);
  EXPECT_EQ(info.family(), QStringLiteral("IPAPGothic")) << "fonts-ipafont-gothic missing?";
}

}  // namespace
}  // namespace kv
