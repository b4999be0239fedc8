// Checks of the main form's control table (src/form/main_form_controls.def): every
// line is read here with macros of its own, independent of the form model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "controls/control_kinds.h"

namespace kv {
namespace {

// One control line of the table as plain data. Positions count from the parent's corner, and
// parent holds the parent's member name, not its program name. Caption and hint are views that own
// no text, so what the table supplies must outlive the rows, as string literals do.
struct Row {
  ControlKind kind;
  std::string ident;   // the member name
  std::string name;    // the control's name as the program knows it
  std::string parent;
  int left, top, width, height;
  std::u16string_view caption;
  uint32_t flags;
  int tag;
  std::u16string_view hint;

  // True when at least one bit of the mask is set. To require two flags together, call it twice,
  // since a combined mask would pass with either of them.
  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
  // The first pixel past the control, not its last one: left 10 and width 8 give 18, so a
  // neighbour may start at 18 without overlapping.
  int Right() const { return left + width; }
  int Bottom() const { return top + height; }
};

// There is no implicit conversion from char8_t to char, hence the cast. The bytes stay UTF-8, and
// text must not be null because std::string reads up to the terminator.
std::string FromU8(const char8_t* text) {
  return std::string(reinterpret_cast<const char*>(text));
}

// The two macros turn control lines into Row initializers, and including the table inside the
// braces fills the vector. The readers below define just the macro they need and include the same
// table again, so the table itself has to give the other macros an empty meaning and clear them at
// its end. The vector is built at the first call and not changed later, so pointers into it stay
// valid.
const std::vector<Row>& Table() {
  static const std::vector<Row> rows = {
#define KV_CONTROL(Kind, Name, Parent, L, T, W, H, Caption, Flags, Tag, Hint) \
  Row{ControlKind::k##Kind, #Name, #Name, #Parent, L, T, W, H, Caption,      \
      static_cast<uint32_t>(Flags), Tag, Hint},
#define KV_CONTROL_NAMED(Kind, Ident, NameText, Parent, L, T, W, H, Caption, Flags, Tag, \
                         Hint)                                                        \
  Row{ControlKind::k##Kind, #Ident, FromU8(NameText), #Parent, L, T, W, H, Caption,   \
      static_cast<uint32_t>(Flags), Tag, Hint},
#include "form/main_form_controls.def"
  };
  return rows;
}

// The choices of one combo or list box, in table order; an item's position is the index the
// program selects by.
struct ItemsRow {
  std::string name;
  std::vector<std::u16string_view> items;
};

// The variadic macro passes on a list of any length. A comma inside a string literal does not
// split an argument, so a text such as the one starting with "0," remains one item.
const std::vector<ItemsRow>& Items() {
  static const std::vector<ItemsRow> rows = {
#define KV_ITEMS(Name, ...) ItemsRow{#Name, {__VA_ARGS__}},
#include "form/main_form_controls.def"
  };
  return rows;
}

// Ties an up-down control to the edit field it steps, together with its limits and starting value.
struct UpDownRow {
  std::string name, associate;
  int min, max, position;
};

// Counts, not last indexes: 50 rows are numbered 0 to 49.
struct GridRow {
  std::string name;
  int cols, rows;
};

struct PanelsRow {
  std::string name;
  int width1, width2;
};

// Keeps table order, which the last test relies on when it looks at entries 0 and 1 by position.
const std::vector<UpDownRow>& UpDowns() {
  static const std::vector<UpDownRow> rows = {
#define KV_UPDOWN(Name, Associate, Min, Max, Position) \
  UpDownRow{#Name, #Associate, Min, Max, Position},
#include "form/main_form_controls.def"
  };
  return rows;
}

const std::vector<GridRow>& Grids() {
  static const std::vector<GridRow> rows = {
#define KV_GRID(Name, Cols, Rows) GridRow{#Name, Cols, Rows},
#include "form/main_form_controls.def"
  };
  return rows;
}

const std::vector<PanelsRow>& StatusPanels() {
  static const std::vector<PanelsRow> rows = {
#define KV_STATUS_PANELS(Name, W1, W2) PanelsRow{#Name, W1, W2},
#include "form/main_form_controls.def"
  };
  return rows;
}

// Searches by program name, not member name, so controls whose two names differ are found under
// the former. Returns null when nothing matches, which lets a caller report the gap in its own
// words.
const Row* Find(std::string_view name) {
  for (const Row& row : Table()) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// Lookup for checks that read a field straight away. An unknown name is recorded as a failure and
// an empty static row is returned, so the test goes on without a null pointer. A later check may
// happen to pass on that empty row, but the test has already failed by then.
const Row& Get(std::string_view name) {
  const Row* row = Find(name);
  if (row == nullptr) {
    ADD_FAILURE() << "no control " << name;
    static const Row none{};
    return none;
  }
  return *row;
}

// Menus form a tree of their own and have no place on the form's surface, so the geometry checks
// use this to leave them out.
bool IsMenu(ControlKind kind) {
  return kind == ControlKind::kMainMenu || kind == ControlKind::kMenuItem;
}

// The argument is compared with the parent column and must be a member name, while the result
// lists program names. Order follows the table, which is why moving a line there changes the page
// or menu order seen by the tests.
std::vector<std::string> ChildrenOf(std::string_view parent) {
  std::vector<std::string> names;
  for (const Row& row : Table()) {
    if (row.parent == parent) names.push_back(row.name);
  }
  return names;
}

// A single pass from top to bottom, with the members seen so far kept in a map. A parent missing
// from the map is either unknown or further down, and a form that creates its controls in table
// order could not attach the child to it.
TEST(MainFormTable, NamesAreUniqueAndParentsComeFirst) {
  std::set<std::string> names, idents;
  // The form has no line of its own in the table, so it is entered by hand as the root parent.
  std::map<std::string, ControlKind> earlier{{"MainForm", ControlKind::kForm}};
  for (const Row& row : Table()) {
    // The second part of insert's result is false when the value was already in the set, which
    // marks a duplicate.
    EXPECT_TRUE(names.insert(row.name).second) << "duplicate name " << row.name;
    EXPECT_TRUE(idents.insert(row.ident).second) << "duplicate member " << row.ident;
    auto parent = earlier.find(row.parent);
    // Has to stop the test here, because the next step dereferences the iterator, and that is
    // invalid at the end of the map.
    ASSERT_NE(parent, earlier.end()) << row.name << ": parent " << row.parent
                                     << " is not above it";
    ControlKind pk = parent->second;
    // Each kind is allowed under certain parents: a main menu on the form, menu items under menus,
    // tab sheets in a page control, and everything else on a surface that can hold children.
    switch (row.kind) {
      case ControlKind::kMainMenu:
        EXPECT_EQ(pk, ControlKind::kForm) << row.name;
        break;
      case ControlKind::kMenuItem:
        EXPECT_TRUE(IsMenu(pk)) << row.name << " under " << row.parent;
        break;
      case ControlKind::kTabSheet:
        EXPECT_EQ(pk, ControlKind::kPageControl) << row.name;
        break;
      default:
        EXPECT_FALSE(IsMenu(pk)) << row.name << " under a menu";
        EXPECT_NE(pk, ControlKind::kPageControl) << row.name << " outside a tab sheet";
        // Page controls are accepted in this condition although the check before it rejects them,
        // so a control placed directly on one is reported once, with the more precise message.
        EXPECT_TRUE(pk == ControlKind::kForm || pk == ControlKind::kPanel ||
                    pk == ControlKind::kTabSheet || pk == ControlKind::kGroupBox ||
                    pk == ControlKind::kPageControl)
            << row.name << " under a control that holds no children";
    }
    // Added after the checks, so a line that names itself as parent fails. The key is the member
    // name, since that is what the parent column contains.
    earlier.emplace(row.ident, row.kind);
  }
  // A member named like the form or a reserved identifier would not compile in the
  // form class; the unsafe names go through KV_CONTROL_NAMED.
  for (const Row& row : Table()) {
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // name begins with two underscores.
    EXPECT_NE(row.ident.rfind("__", 0), 0u) << row.ident;
    // The two names may differ for one reason only, a leading double underscore in the program
    // name, as with __LBindexHS.
    if (row.ident != row.name) {
      EXPECT_EQ(row.name.rfind("__", 0), 0u) << row.name;
    }
  }
}

// Fixes the places of the main areas. Five panels share the rectangle 540, 6, 321, 102 and so
// cover one another; the starting-state test below requires all five to be hidden, leaving the
// code to show the one it needs.
TEST(MainFormTable, RegionsHaveTheirDesignRectangles) {
  struct Region {
    const char* name;
    const char* parent;
    int left, top, width, height;  // width -1: only the place is fixed
  };
  const Region regions[] = {
      {"Pznum", "MainForm", 9, 6, 268, 102},
      {"Popac", "MainForm", 290, 6, 239, 102},
      {"Ptouroku", "MainForm", 540, 6, 321, 102},
      {"Pweb", "MainForm", 540, 6, 321, 102},
      {"Pwebkensaku", "MainForm", 540, 6, 321, 102},
      {"Phat", "MainForm", 540, 6, 321, 102},
      {"Pkasiitiran", "MainForm", 540, 6, 321, 102},
      {"Bwebclose", "MainForm", 813, 88, -1, -1},
      {"Psyosi", "MainForm", 0, 109, 906, 492},
      {"PbaseData", "MainForm", 532, 120, 363, 23},
      {"Lidhttp", "MainForm", 12, 608, -1, -1},
      {"PopacSV", "MainForm", 115, 606, 476, 18},
      {"Lwebmode", "MainForm", 139, 608, -1, -1},
      {"Lhaita", "MainForm", 607, 608, -1, -1},
      {"SBhelp", "MainForm", 0, 631, 915, 19},
      {"PCbase", "Psyosi", 10, 8, 894, 290},
      {"PCkobetu", "Psyosi", 10, 304, 889, 191},
  };
  for (const Region& want : regions) {
    const Row& row = Get(want.name);
    EXPECT_EQ(row.parent, want.parent) << want.name;
    EXPECT_EQ(row.left, want.left) << want.name;
    EXPECT_EQ(row.top, want.top) << want.name;
    // Height is tied to this condition too, so a region given with -1 has neither dimension
    // compared.
    if (want.width >= 0) {
      EXPECT_EQ(row.width, want.width) << want.name;
      EXPECT_EQ(row.height, want.height) << want.name;
    }
  }

  // Tab sheets in page order with their captions.
  struct Sheet {
    const char* page_control;
    std::vector<std::pair<std::string, std::u16string>> sheets;
  };
  const Sheet pages[] = {
      {"PCbase",
       {{"TSbasekihon", u"基本書誌"},
        {"TSbasekihon2", u"詳細基本書誌"},
        {"TSbasesyousai", u"内容・収録・注記情報"},
        {"TSbasesyosi", u"基本書誌登録データ"}}},
      {"PCkobetu",
       {{"TSkobetukihon", u"個別館書誌"},
        {"TSkobetusyousai", u"詳細個別館書誌"},
        {"TSkobetusyosi", u"個別館書誌登録データ"}}},
  };
  for (const Sheet& page : pages) {
    std::vector<std::string> children = ChildrenOf(page.page_control);
    // Stops on a different count because the loop indexes the expected sheets by the position of
    // the actual ones and could run past their end.
    ASSERT_EQ(children.size(), page.sheets.size()) << page.page_control;
    for (size_t i = 0; i < children.size(); ++i) {
      EXPECT_EQ(children[i], page.sheets[i].first);
      EXPECT_EQ(Get(children[i]).caption, page.sheets[i].second) << children[i];
    }
  }
}

// Guards the names that other code looks up: renaming or dropping one of these controls in the
// table fails here. The second list also fixes the parent, since moving a control to another panel
// changes when it can be seen.
TEST(MainFormTable, EveryControlThePartsNameIsPresent) {
  const char* const named[] = {
      "BBclose", "Bbarmode", "Bbetu", "Bbfclose", "Bcancel", "Bcansansyou", "Bdelhukuhon",
      "Bhatcan", "Bhatclose", "Bhatsave", "Bhimoku", "Bjanenter", "Bkasican", "Bkasiterm",
      "Bkasitouroku", "Bkihonclear", "Bkihonset", "BkobetuK2", "Bkobetucall", "Bkobetuclear",
      "Bkobetukan", "Bkobetuset", "Bkyouka", "Bmise", "BndlWeb", "Bndlagain", "Bndlsai",
      "Boksansyou", "Bopaccan", "Bpsaikeisan", "BsaiDEL", "BsaiKOUSIN", "BsaiOK", "Bsanagain",
      "Bsanenter", "Bsavetanmatu", "Bsiryou", "Bsyubetu", "Bszeisave", "Btana", "Btenkyo_k",
      "Btenkyo_w1", "Btenkyo_w2", "Btenkyo_w3", "Btenkyo_w4", "Btoday", "Btouroku", "Button3",
      "Bwebclose", "Bwebtouroku", "Bwktouroku", "Bzdown", "Bznumenter", "Bzup",
      "CBautokobetuload", "CBautoload", "CBbetu", "CBbunAL", "CBbunC", "CBbunE", "CBbunK",
      "CBbunP", "CBchuwagaki", "CBhimoku", "CBhukuref", "CBhurigana", "CBkenmeiN", "CBkenmeiU",
      "CBkenmeiY", "CBkinka", "CBkobetukanhokan", "CBkobetuminyuu", "CBkyouka", "CBmise",
      "CBndlken", "CBsaiRenzoku", "CBschool", "CBseirisai", "CBsintyaku", "CBsintyakuN",
      "CBsiryou", "CBsyozou", "CBsyubetu", "CBtana", "CBtenkyokenmei", "CBtienindex",
      "CBtosyoauto", "CBwebdatahani", "CBwsiki", "CBzsiki", "CBzyoseki", "Dlist", "Ebook2N",
      "Ebook2Y", "EbookN", "EbookY", "Ebunrui", "Ebunrui2", "Egenbo", "Egensyo", "Ehanb",
      "Ehukuhon", "Ehukuref", "Eisbn", "Ejan", "Ekanren", "Ekanzi", "EkenmeiN", "EkenmeiY",
      "Ekprice", "Epage", "EpubN", "EpubY", "EpubYomi", "Esansyounum", "Esize", "EsrN", "EsrY",
      "EsyosiID", "Eszei", "Eteika", "Etokki", "Etosyo", "Etuika", "Eukey", "Ewari",
      "Ewriter2N", "Ewriter2Y", "Ewriter3N", "Ewriter3Y", "Ewriter4N", "Ewriter4Y", "EwriterN",
      "EwriterY", "Ezenkoku", "Eznum", "Ezprice", "Image2", "LBchhukugougo", "LBchkana",
      "LBchtankanzi", "LBdelkotoba", "LBerr", "LBftpkari", "LBgetbld", "LBhaita", "LBhatkari",
      "LBhatukeire", "LBhitKey", "LBhitKey2", "LBhukubase", "LBhukuhon", "LBindex", "LBindex2",
      "LBindexLog", "LBkari", "LBkari2", "LBkariZisyo", "LBkasidata", "LBkenmei", "LBkobetu1",
      "LBsai", "LBsplter", "LBsplter2", "LBsplter3", "LBtienIndex", "LBwebdata", "LBwebikkatu",
      "LBwebsyozou", "LBzbKari", "LBzkKari", "LBztKari", "Lbarmode", "Lbksikibetu",
      "Lbooks_OK", "Lbun1Keikoku", "Lbun2C", "Lbun2E", "Lbun2K", "Lbun2P", "LclosePopac",
      "LdataDRV", "LdelMokuzi", "LdelNaiyou", "LdelSankou", "LdelSyuuroku", "LdelTyuuki",
      "Lgroup", "Lhaita", "Lhaitawait", "LhalfMokuzi", "LhalfNaiyou", "LhalfSankou",
      "LhalfSyuuroku", "LhalfTyuuki", "Lhatdatacount", "Lhatdate", "Lhatnum", "Lhukubasefnm",
      "Lhukuhondata", "Lhukuhonfnm", "Lid", "Lidhttp", "Lisbnurl", "Ljan", "Lkanlen", "Lkanst",
      "Lkaritouroku", "Lkensaku", "Lkihonsize", "Lkihonsize2", "Lkobetusize", "Lkobetusize2",
      "Llastzn", "LloadOld", "Lndl1Sid", "Lndl1Url", "Lndl2Url", "Lndl3Sid", "Lndl3Url",
      "Lndl4Sid", "Lndl4Url", "Lndl5Sid", "Lndl5Url", "Lndl_OK", "Lndltype", "Lniiurl",
      "Lnohit", "Lopac", "Lother_OK", "Loverflow", "Lpsaiclose", "LsaiNum", "Lschname",
      "Lschoolnum", "Lsendurl", "Lsikibetu", "Lsikilen", "Lsikist", "Lsyozou", "Lsyspath",
      "LtienIndexNum", "Ltiiki", "Ltotalzn", "Lukedate", "Lurl", "Lweb", "Lwebmode",
      "Lwebsyozou", "Lwriterurl", "Lwriterurl2", "Lwriterurl3", "Lwriterurl4", "Lyomi",
      "Lzdni", "Lzenketa", "Lzfni", "Lzlen", "Lznum", "Lzst", "MainMenu1", "Mbsansyou",
      "Mbsyosi", "Mdata", "Mdata2", "Mkari", "Mlsyosi", "Mmokuzi", "Mnaiyou", "Msankou",
      "Msyuuroku", "Mtyuuki", "N1", "N10", "N11", "N12", "N13", "N14", "N15", "N16", "N17",
      "N19", "N2", "N21", "N22", "N25", "N26", "N27", "N29", "N3", "N30", "N31", "N32", "N33",
      "N34", "N4", "N5", "N6", "N7", "N8", "N9", "PCbase", "PCkobetu", "Pbarcodeformat",
      "PbaseData", "Pbun2Keikoku", "Pgesture2", "Phat", "Pkasiitiran", "PnoKobetukan", "Popac",
      "PopacExp", "PopacSV", "Psai", "Psansyou", "Psyosi", "Ptanmatu", "Ptanmatuclose",
      "Ptien", "Ptouroku", "Pweb", "Pwebkensaku", "Pwebsousin", "Pznum", "RBdel", "RBeturan",
      "RBhyouzi", "RBkasi", "SBhelp", "SGlist", "SGtanmatu", "TSbasekihon", "TSbasekihon2",
      "TSbasesyosi", "TSbasesyousai", "TSkobetukihon", "TSkobetusyosi", "TSkobetusyousai",
      "UDwari", "UDzei", "WEB2", "WEB3", "Web1", "__LBindexHS", "__LBindexZS",
      "__LBindexZSall", "opac0", "opac2", "opac3", "opacuse", "saveopacuse",
  };
  // Uses Find directly, so that each absent name gives one failure and the loop carries on to list
  // them all.
  for (const char* name : named) {
    EXPECT_NE(Find(name), nullptr) << name;
  }
  // Where a control lives is part of what the Parts say about it.
  const std::pair<const char*, const char*> placed[] = {
      {"BBclose", "Pznum"},         {"Eznum", "Pznum"},
      {"Llastzn", "Pznum"},         {"Ltotalzn", "Pznum"},
      {"Ejan", "Popac"},            {"Bjanenter", "Popac"},
      {"Bopaccan", "Popac"},        {"Lndltype", "Popac"},
      {"Btouroku", "Ptouroku"},     {"Bcancel", "Ptouroku"},
      {"RBdel", "Pweb"},            {"RBkasi", "Pweb"},
      {"Lschoolnum", "Pweb"},       {"Ltiiki", "Pweb"},
      {"Bwebtouroku", "Pweb"},      {"Lkensaku", "Pwebkensaku"},
      {"Bwktouroku", "Pwebkensaku"}, {"Button3", "Pwebkensaku"},
      {"Lhatnum", "Phat"},          {"Lhatdatacount", "Phat"},
      {"Bhatsave", "Phat"},         {"Bhatclose", "Phat"},
      {"Bkasitouroku", "Pkasiitiran"}, {"LBkasidata", "Pkasiitiran"},
      {"Lkihonsize", "PbaseData"},  {"Bkihonset", "PbaseData"},
      {"Lbooks_OK", "PopacSV"},     {"Lndl_OK", "PopacSV"},
      {"Lother_OK", "PopacSV"},     {"Mtyuuki", "TSbasesyousai"},
      {"Msankou", "TSbasesyousai"}, {"Mbsyosi", "TSbasesyosi"},
      {"EbookN", "TSbasekihon"},    {"EsyosiID", "TSbasekihon"},
      {"Ebook2N", "TSbasekihon2"},  {"Etokki", "TSbasekihon2"},
      {"CBmise", "TSkobetukihon"},  {"Ebunrui2", "TSkobetukihon"},
      {"UDwari", "TSkobetukihon"},  {"UDzei", "TSkobetukihon"},
      {"CBbetu", "TSkobetusyousai"}, {"Ehukuhon", "TSkobetusyousai"},
      {"Mlsyosi", "TSkobetusyosi"}, {"Esansyounum", "Psansyou"},
      {"Mbsansyou", "Psansyou"},    {"Boksansyou", "Psansyou"},
      {"LBsai", "Psai"},            {"LsaiNum", "Psai"},
      {"BsaiOK", "Psai"},           {"CBsaiRenzoku", "Psai"},
      {"CBbunAL", "Ptanmatu"},      {"CBtienindex", "Ptanmatu"},
      {"Lbarmode", "Pbarcodeformat"}, {"Lbksikibetu", "Pbarcodeformat"},
      {"LtienIndexNum", "Ptien"},   {"Image2", "Pgesture2"},
      {"SGtanmatu", "MainForm"},    {"Dlist", "N12"},
  };
  // The expected parent is a member name, because the column it is compared with holds member
  // names.
  for (const auto& [name, parent] : placed) {
    EXPECT_EQ(Get(name).parent, parent) << name;
  }
}

// Children are measured from their parent's corner, so the parent's width and height are the
// limits, whatever its own position on the form.
TEST(MainFormTable, ControlsLieInsideTheirParent) {
  // Parents are looked up by member name. The stored pointers refer to the static table and stay
  // valid for the whole test.
  std::map<std::string, const Row*> by_ident;
  for (const Row& row : Table()) by_ident[row.ident] = &row;
  for (const Row& row : Table()) {
    if (IsMenu(row.kind)) continue;
    EXPECT_GE(row.left, 0) << row.name;
    EXPECT_GE(row.top, 0) << row.name;
    // The form is not in the table, so its inner size is given here. The status bar fills it
    // exactly: top 631 plus height 19 is 650, and its width is 915.
    int width = 915, height = 650;
    if (row.parent != "MainForm") {
      // An unknown parent makes at() throw, which GoogleTest reports as a failure of this test.
      width = by_ident.at(row.parent)->width;
      height = by_ident.at(row.parent)->height;
    }
    // The holdings page control reaches 3 px below the entry panel by design.
    if (row.name == "PCkobetu") height += 3;
    EXPECT_LE(row.Right(), width) << row.name << " in " << row.parent;
    // Touching the edge is allowed. PCkobetu starts at 304 with height 191 and ends at 495, which
    // is exactly the panel's 492 plus the 3 granted above.
    EXPECT_LE(row.Bottom(), height) << row.name << " in " << row.parent;
  }
}

TEST(MainFormTable, VisibleFieldsDoNotOverlapTheirNeighbours) {
  // Inside a panel or a tab sheet, two controls shown at the same time must not
  // cover each other. The frame drawn around four holdings fields and the count
  // written into the blank of its caption are meant to overlap.
  auto exempt = [](const Row& a, const Row& b) {
    if (a.kind == ControlKind::kBevel || b.kind == ControlKind::kBevel) return true;
    // A set has no order, so the exemption holds whichever of the two controls comes first in the
    // table.
    std::set<std::string> pair{a.name, b.name};
    return pair == std::set<std::string>{"LcapHatcount", "Lhatdatacount"};
  };
  const auto& rows = Table();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& a = rows[i];
    // Controls directly on the form are skipped, since panels there share rectangles on purpose.
    // The hidden flag is the control's own: a visible field inside a hidden panel is still
    // checked, because it appears once the panel does.
    if (a.parent == "MainForm" || IsMenu(a.kind) || a.Has(kHidden)) continue;
    // Starting after i compares each pair once and keeps a control from being compared with
    // itself.
    for (size_t j = i + 1; j < rows.size(); ++j) {
      const Row& b = rows[j];
      if (b.parent != a.parent || b.Has(kHidden) || exempt(a, b)) continue;
      // The sheets of a page control lie on top of each other and are shown one at a time, so they
      // are not compared.
      if (a.kind == ControlKind::kTabSheet) continue;
      // Two rectangles overlap when each starts before the other ends, both across and down. The
      // comparisons are strict, so edges that meet do not count: a control ending at 18 and one
      // starting at 18 pass.
      bool overlap = a.left < b.Right() && b.left < a.Right() && a.top < b.Bottom() &&
                     b.top < a.Bottom();
      EXPECT_FALSE(overlap) << a.name << " and " << b.name << " in " << a.parent;
    }
  }
}

// Checks the flags the table gives each control, before any code has run. A control is tested for
// its own flag, so one inside a hidden panel need not be marked hidden itself.
TEST(MainFormTable, StartsInTheStateOfAFormWaitingForANumber) {
  for (const char* name : {"Psyosi", "PbaseData", "N10", "N3", "N4", "N30", "N5", "Btouroku",
                           "Bcancel", "Bwktouroku", "Bhatsave", "Bjanenter", "Bopaccan",
                           "Ejan", "Btenkyo_w1", "Btenkyo_w2", "Btenkyo_w3", "Btenkyo_w4",
                           "Btenkyo_k", "Boksansyou", "BsaiOK", "BsaiDEL", "BsaiKOUSIN",
                           "CBwebdatahani"}) {
    EXPECT_TRUE(Get(name).Has(kDisabled)) << name;
  }
  for (const char* name : {"Ptouroku", "Pweb", "Pwebkensaku", "Phat", "Pkasiitiran",
                           "Psansyou", "Psai", "Ptanmatu", "Pbarcodeformat", "PopacExp",
                           "Pwebsousin", "Ptien", "PnoKobetukan", "Pbun2Keikoku",
                           "Pgesture2", "Lbun1Keikoku", "Loverflow", "Lkaritouroku",
                           "Lhaitawait", "Bndlagain", "CBtenkyokenmei", "CBkenmeiU",
                           "LtienIndexNum", "N8", "opac2", "opac3", "CBbunK"}) {
    EXPECT_TRUE(Get(name).Has(kHidden)) << name;
  }
  // The terminal option for free-letter classifications can be clicked from the start.
  EXPECT_FALSE(Get("CBbunAL").Has(kDisabled));
  EXPECT_FALSE(Get("CBbunAL").Has(kHidden));
  for (const char* name : {"CBbunE", "CBbunC", "CBbunP", "CBbunK"}) {
    // Two separate calls, because both flags are required and one call with a combined mask would
    // accept either.
    EXPECT_TRUE(Get(name).Has(kChecked) && Get(name).Has(kDisabled)) << name;
  }
  EXPECT_TRUE(Get("opac0").Has(kChecked) && Get("opac0").Has(kDisabled));

  // Every working list, label and memo parked on the form itself is invisible.
  for (const Row& row : Table()) {
    if (row.parent != "MainForm") continue;
    // Lists, memos and grids on the form must be hidden wherever they lie. For labels the top
    // coordinate decides: working labels sit at 0, while visible ones such as Lidhttp at 608 are
    // left out of the rule.
    if (row.kind == ControlKind::kListBox || row.kind == ControlKind::kMemo ||
        row.kind == ControlKind::kStringGrid ||
        (row.kind == ControlKind::kLabel && row.top == 0)) {
      EXPECT_TRUE(row.Has(kHidden)) << row.name;
    }
  }
  // These two lists are not marked hidden because their panels are; a flag of their own would keep
  // them out of sight when the panel is shown.
  EXPECT_FALSE(Get("LBkasidata").Has(kHidden));
  EXPECT_FALSE(Get("LBsai").Has(kHidden));

  EXPECT_EQ(Get("Bszeisave").tag, -1);
  EXPECT_EQ(Get("BsaiOK").tag, -1);
  EXPECT_EQ(Get("Ebunrui").tag, 10);
  EXPECT_EQ(Get("Ebunrui2").tag, 10);
  EXPECT_EQ(Get("CBzyoseki").tag, 0);
  EXPECT_EQ(Get("CBzyoseki").caption, u"除籍資料");
  EXPECT_EQ(Get("Bwebclose").caption, u"×");
  EXPECT_EQ(Get("Lidhttp").caption, u"◆");
  EXPECT_EQ(Get("Pbun2Keikoku").caption, u"分類注意：3桁以上必要!");
  EXPECT_EQ(Get("Lschoolnum").caption, u"0000");
  EXPECT_EQ(Get("Lbksikibetu").caption, u"0");
  // The caption has two spaces between its characters, and the comparison is exact.
  EXPECT_EQ(Get("Btouroku").caption, u"登  録");
}

// Sorting moves the entries of a list, so the flag has to match how each list is used. Setting it
// on a list in the second group would lose the order in which its lines were added.
TEST(MainFormTable, ListsThatKeepTheirItemsInOrderAreSorted) {
  for (const char* name : {"LBhitKey", "LBhitKey2", "LBkari2", "LBindex", "LBzbKari",
                           "LBzkKari", "LBztKari", "LBsai"}) {
    EXPECT_TRUE(Get(name).Has(kSorted)) << name;
  }
  // Lists that keep file or queue order must not be sorted.
  for (const char* name : {"LBkari", "LBsplter", "LBsplter2", "LBsplter3", "LBtienIndex",
                           "LBwebikkatu", "LBwebsyozou", "LBchkana", "LBchhukugougo",
                           "LBdelkotoba", "LBhatkari", "LBkasidata", "LBhukuhon",
                           "LBkobetu1", "LBhaita"}) {
    EXPECT_FALSE(Get(name).Has(kSorted)) << name;
  }
  // The flag is limited to list boxes; on a line of another kind it fails here.
  for (const Row& row : Table()) {
    if (row.Has(kSorted)) {
      EXPECT_EQ(row.kind, ControlKind::kListBox) << row.name;
    }
  }
}

// Menu order is table order, so these lists fix both which entries a menu has and where they
// stand, separators included.
TEST(MainFormTable, MainMenuHasItsItemsInOrder) {
  EXPECT_EQ(ChildrenOf("MainMenu1"),
            (std::vector<std::string>{"N1", "N10", "N11", "N3", "N4", "N30", "N5", "N6"}));
  EXPECT_EQ(ChildrenOf("N1"),
            (std::vector<std::string>{"N31", "opacuse", "N8", "N22", "N14", "WEB3", "WEB2",
                                      "N9", "N25", "Nsep5", "N2"}));
  EXPECT_EQ(ChildrenOf("opacuse"),
            (std::vector<std::string>{"opac0", "Nsep1", "opac3", "opac2", "Nsep2",
                                      "saveopacuse"}));
  EXPECT_EQ(ChildrenOf("WEB3"), (std::vector<std::string>{"N15", "N16", "N17", "Nsep3",
                                                          "N21", "Nsep4", "N19"}));
  EXPECT_EQ(ChildrenOf("N25"), (std::vector<std::string>{"N26", "N27"}));
  EXPECT_EQ(ChildrenOf("N6"), (std::vector<std::string>{"N12", "Web1", "N13", "N32", "Nsep6",
                                                        "N29", "N7"}));
  EXPECT_EQ(ChildrenOf("N12"), (std::vector<std::string>{"Dlist"}));
  EXPECT_EQ(ChildrenOf("N32"), (std::vector<std::string>{"N33", "N34"}));
  for (const Row& row : Table()) {
    if (row.kind != ControlKind::kMenuItem) continue;
    // Six of the eight top entries must carry the bar flag; N1 and N6 must not. The comparison
    // works both ways, so an item deeper in the menu with this flag fails as well.
    bool in_bar = row.name == "N10" || row.name == "N11" || row.name == "N3" ||
                  row.name == "N4" || row.name == "N30" || row.name == "N5";
    EXPECT_EQ(row.Has(kMenuBarItem), in_bar) << row.name;
    // Flag and caption have to agree: an item with the caption "-" needs the separator flag, and
    // no other item may have it.
    EXPECT_EQ(row.Has(kSeparator), row.caption == u"-") << row.name;
    // Leaves N15, N16 and N17 as the radio items: of the seven entries under WEB3, the names N21
    // and N19 and the two separators are excluded.
    EXPECT_EQ(row.Has(kRadioItem), row.parent == "WEB3" && row.name != "N21" &&
                                       row.name != "N19" && !row.Has(kSeparator))
        << row.name;
  }
  EXPECT_EQ(Get("N2").caption, u"このメニューを終了する");
  EXPECT_EQ(Get("N30").caption, u"他の書誌を参照");
  EXPECT_EQ(Get("N11").caption, u"|");
}

TEST(MainFormTable, ItemsRangesGridsAndStatusPanels) {
  std::map<std::string, std::vector<std::u16string_view>> items;
  for (const ItemsRow& row : Items()) {
    // Get also catches an item list written for a control that the table does not have.
    const Row& control = Get(row.name);
    EXPECT_TRUE(control.kind == ControlKind::kComboBox ||
                control.kind == ControlKind::kListBox)
        << row.name;
    // emplace keeps the first entry and reports false for a second one, so a repeated list is
    // caught instead of silently ignored.
    EXPECT_TRUE(items.emplace(row.name, row.items).second) << "items twice: " << row.name;
  }
  using Items16 = std::vector<std::u16string_view>;
  // Indexing the map with an absent name adds an empty list, so a missing entry shows up as a
  // failed comparison and not as an exception.
  EXPECT_EQ(items["CBwsiki"], (Items16{u"0:税と一括処理", u"1:切り捨て", u"2:四捨五入"}));
  EXPECT_EQ(items["CBzsiki"], (Items16{u"0:切り捨て", u"1:四捨五入"}));
  EXPECT_EQ(items["CBsyozou"], (Items16{u"00:公開しない", u"10:表示", u"20:閲覧", u"30:貸出"}));
  EXPECT_EQ(items["CBkinka"], (Items16{u"0:可貸", u"1:禁帯"}));
  EXPECT_EQ(items["CBkyouka"], (Items16{u"0a:図書館・開架", u"0b:図書館・閉架"}));
  EXPECT_EQ(items["CBmise"], (Items16{u"0:書店未設定"}));
  EXPECT_EQ(items["CBhukuref"], (Items16{u"新規グループ"}));
  // The empty third text counts as an item with index 2.
  EXPECT_EQ(items["CBkobetuminyuu"], (Items16{u"0,警告しない", u"1,警告する", u""}));
  EXPECT_EQ(items["CBtosyoauto"].size(), 5u);
  // Has to stop the test on a wrong size, because the next check reads the item at index 3.
  ASSERT_EQ(items["CBwebdatahani"].size(), 4u);
  // The web data range shows its last item; the lookup label reads the combo's text.
  EXPECT_EQ(Get("CBwebdatahani").caption, items["CBwebdatahani"][3]);
  // These option combos accept a choice from the list and no typed text, so one without items
  // could not be used; hence the check that each list has entries.
  for (const char* name : {"CBautoload", "CBndlken", "CBschool", "CBsintyaku",
                           "CBkobetuminyuu", "CBkobetukanhokan", "CBhurigana",
                           "CBwebdatahani", "CBtosyoauto"}) {
    EXPECT_EQ(Get(name).parent, "Ptanmatu") << name;
    EXPECT_TRUE(Get(name).Has(kDropDownList)) << name;
    EXPECT_FALSE(items[name].empty()) << name;
  }
  // The code combos take typed codes, so they must stay editable.
  for (const char* name : {"CBmise", "CBsyubetu", "CBsiryou", "CBhimoku", "CBbetu", "CBtana",
                           "CBkyouka", "CBsyozou"}) {
    EXPECT_FALSE(Get(name).Has(kDropDownList)) << name;
  }

  // Both entries are read by position below, so a different count ends the test first.
  ASSERT_EQ(UpDowns().size(), 2u);
  for (const UpDownRow& ud : UpDowns()) {
    EXPECT_EQ(Get(ud.name).kind, ControlKind::kUpDown);
    EXPECT_EQ(Get(ud.associate).kind, ControlKind::kEdit);
    // An up-down control and its edit field must share a parent, so that they are shown and hidden
    // together.
    EXPECT_EQ(Get(ud.associate).parent, Get(ud.name).parent);
    EXPECT_EQ(ud.min, 0);
    EXPECT_EQ(ud.max, 100);
  }
  EXPECT_EQ(UpDowns()[0].associate, "Ewari");
  EXPECT_EQ(UpDowns()[1].associate, "Eszei");

  std::map<std::string, GridRow> grids;
  for (const GridRow& g : Grids()) {
    EXPECT_EQ(Get(g.name).kind, ControlKind::kStringGrid);
    grids[g.name] = g;
  }
  // Makes sure the grid was listed before its size is read; indexing the map for an absent grid
  // would quietly create a blank one.
  ASSERT_EQ(grids.count("SGtanmatu"), 1u);
  EXPECT_EQ(grids["SGtanmatu"].cols, 5);
  // Fifty rows are numbered 0 to 49. The settings loader passes over file lines whose number has
  // no row, so a smaller grid would drop settings, and its tests expect 49 to be stored and 50 to
  // be skipped.
  EXPECT_EQ(grids["SGtanmatu"].rows, 50);

  ASSERT_EQ(StatusPanels().size(), 1u);
  EXPECT_EQ(StatusPanels()[0].name, "SBhelp");
  EXPECT_EQ(StatusPanels()[0].width1, 780);
  EXPECT_EQ(StatusPanels()[0].width2, 200);

  // Both data memos carry the same hint, so it is written once and compared twice; a change to one
  // of them alone fails.
  const std::u16string_view stored = u"このリストに表示されているデータが、実際に保存されるデータです。";
  EXPECT_EQ(Get("Mbsyosi").hint, stored);
  EXPECT_EQ(Get("Mlsyosi").hint, stored);
}

}  // namespace
}  // namespace kv
