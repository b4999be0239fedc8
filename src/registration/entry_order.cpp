/*
 * Holds two constant tables of focus moves and the routines that look up a row and carry out a
 * move. Rows name controls by string, so a name is matched to a control only when the move is
 * made. FindFieldOrder gives the row, MoveByArrowKey picks its up or down name, and MoveEntryFocus
 * finds the control and focuses it.
 */
#include "registration/entry_order.h"

#include <array>

#include "controls/controls.h"
#include "form/main_form.h"

namespace kv {
namespace {

// Columns are field, Enter, Up, Down. From EwriterN, Enter goes to EwriterY but Down skips to
// EpubN. The ends wrap: Up from EbookN reaches Eteika, whose Down leads back to EbookN.
constexpr std::array kBaseOrder = {
    // "基本書誌"
    FieldOrder{"EbookN", "EbookY", "Eteika", "EbookY"},
    FieldOrder{"EbookY", "EsrN", "EbookN", "EsrN"},
    FieldOrder{"EsrN", "EsrY", "EbookY", "EsrY"},
    FieldOrder{"EsrY", "EwriterN", "EsrN", "EwriterN"},
    FieldOrder{"EwriterN", "EwriterY", "EsrY", "EpubN"},
    FieldOrder{"EwriterY", "EpubN", "Esize", "EpubY"},
    FieldOrder{"EpubN", "EpubY", "EwriterN", "Eteika"},
    FieldOrder{"EpubYomi", "", "EwriterN", "Eisbn"},
    FieldOrder{"EpubY", "Ebunrui", "EwriterY", "Ezenkoku"},
    FieldOrder{"Ebunrui", "Epage", "EwriterY", "EsyosiID"},
    FieldOrder{"Epage", "Esize", "EbookN", "Esize"},
    FieldOrder{"Esize", "Eteika", "Epage", "EwriterY"},
    FieldOrder{"Eteika", "Eisbn", "EpubN", "EbookN"},
    FieldOrder{"Eisbn", "Ezenkoku", "EpubYomi", "EbookN"},
    FieldOrder{"Ezenkoku", "EsyosiID", "EpubY", "EbookN"},
    FieldOrder{"EsyosiID", "CBmise", "Ebunrui", "EbookN"},
    // "詳細基本書誌"
    FieldOrder{"Ebook2N", "Ebook2Y", "Ekanren", "Ebook2Y"},
    FieldOrder{"Ebook2Y", "Ewriter2N", "Ebook2N", "Ewriter2N"},
    FieldOrder{"Ewriter2N", "Ewriter2Y", "Ebook2Y", "Egensyo"},
    FieldOrder{"Ewriter2Y", "Egensyo", "Ebook2Y", "Egensyo"},
    FieldOrder{"Ewriter3N", "Ewriter3Y", "Ebook2Y", "Ewriter4N"},
    FieldOrder{"Ewriter3Y", "Egensyo", "Ebook2Y", "Ewriter4Y"},
    FieldOrder{"Ewriter4N", "", "Ewriter3N", "EkenmeiY"},
    FieldOrder{"Ewriter4Y", "", "Ewriter3Y", "Ehanb"},
    FieldOrder{"Egensyo", "EkenmeiN", "Ewriter2N", "EkenmeiN"},
    FieldOrder{"EkenmeiN", "EkenmeiY", "Egensyo", "Ekanren"},
    FieldOrder{"EkenmeiY", "Ehanb", "Ewriter4N", "Etokki"},
    FieldOrder{"Ehanb", "Ekanzi", "Ewriter4Y", "Ekanzi"},
    FieldOrder{"Ekanzi", "", "Ehanb", "Ebook2N"},
    FieldOrder{"Ekanren", "Etokki", "EkenmeiN", "Ebook2N"},
    FieldOrder{"Etokki", "Epage", "EkenmeiY", "Ebook2N"},
};

// WireHoldingsFields names its Enter targets itself and takes only the arrow moves from these
// rows, so a change in the second column must be made there too.
constexpr std::array kHoldingsOrder = {
    FieldOrder{"CBmise", "Ekprice", "", ""},
    FieldOrder{"Ekprice", "Ezprice", "Ezprice", "Ezprice"},
    FieldOrder{"Ezprice", "CBsyubetu", "Ekprice", "Ekprice"},
    FieldOrder{"CBsyubetu", "CBhimoku", "", ""},
    FieldOrder{"CBhimoku", "Eukey", "", ""},
    FieldOrder{"Eukey", "Ebunrui2", "", ""},
    FieldOrder{"Ebunrui2", "CBsiryou", "Etosyo", "Etosyo"},
    FieldOrder{"Etosyo", "", "Ebunrui2", "Ebunrui2"},
    FieldOrder{"CBsiryou", "CBhimoku", "", ""},
    FieldOrder{"CBbetu", "CBtana", "", ""},
    FieldOrder{"CBtana", "CBkyouka", "", ""},
    FieldOrder{"CBkyouka", "CBsyozou", "", ""},
    FieldOrder{"CBsyozou", "Egenbo", "", ""},
    FieldOrder{"Egenbo", "Ehukuhon", "", ""},
};

}  // namespace

std::span<const FieldOrder> BaseFieldOrder() { return kBaseOrder; }
std::span<const FieldOrder> HoldingsFieldOrder() { return kHoldingsOrder; }

// No field stands in both tables, so the search order does not affect the result. The pointer
// refers to constant static data and stays valid, which lets key handlers keep it.
const FieldOrder* FindFieldOrder(std::string_view field) {
  for (const FieldOrder& row : kBaseOrder) {
    if (row.field == field) return &row;
  }
  for (const FieldOrder& row : kHoldingsOrder) {
    if (row.field == field) return &row;
  }
  return nullptr;
}

bool MoveEntryFocus(TMainForm& form, std::string_view name) {
  if (name.empty()) return false;
  Control* target = form.FindControl(name);
  // An unknown name ends like an empty one: the focus stays where it is.
  if (target == nullptr) return false;
  return FocusBringingPage(*target);
}

void MoveByArrowKey(TMainForm& form, const FieldOrder& order, int vk) {
  if (vk == kVkUp) {
    MoveEntryFocus(form, order.up);
  } else if (vk == kVkDown) {
    MoveEntryFocus(form, order.down);
  }
}

}  // namespace kv
