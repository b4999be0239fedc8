#pragma once
// The holdings record builder: the holdings fields of the form (and copies
// of some bibliographic fields) become the tagged holdings record text
// (tagged_record_text.h) that the save stores in the holdings slot, shown
// in the memo Mlsyosi. The fields, in the order they are written:
//
//   v  Eznum (always)      U1/U2 CBzyoseki Tag   q  CBsiryou   b  Ebunrui2
//   M  CBmise   w  Ewari   E  Eszei   c  Ekprice   d  Ezprice   Y  CBhimoku
//   u  Eukey    y  CBsyubetu   X  CBwsiki   e  CBzsiki   B  CBbetu
//   Z  CBkyouka   F  CBtana   G  Egenbo   f  Etosyo   o  CBkinka
//   R  Ehukuref   r  Ehukuhon   O  Etuika   i  Eisbn   L  Ezenkoku
//   Q  EsyosiID   C  Eteika   p  EpubY (4 units)   T  EbookN
//   z  Esize (10 units)   g  Epage (4 units)   then ",$$"
//
// Combo values are the item text as shown, each ASCII comma made "，" so
// that no value can open a field; the edits are normalised (the separators
// deleted, Etuika and EbookN made full width) and written back first.
#include "formats/kobetu_values.h"

namespace kv {

class TMainForm;
struct BunruiAnalyzer;

// Builds the record from the form into KOBETU: kobetuRecordText, the coded
// holdings values, the key texts and kariTourokuFlag (1 when the record has
// no class digit or no expense item). An empty Ebunrui2 takes the text of
// Ebunrui; the Tag of Ebunrui2 takes the class digit (10 for an unusable
// classification, which is left out). Empty price fields are computed from
// the list price by the one price routine, with the rounding rules selected
// in CBwsiki and CBzsiki. The text goes into Mlsyosi and its length into
// Lkobetusize (twice that, the bytes, into Lkobetusize2 below 2048 units).
// The text is not cut to the slot's 499 units: the save decides.
// Callers: the save (after the bibliographic builder, whose class digit
// and number this may override) and "再確認".
void BuildKobetuRecord(TMainForm& form, KobetuValues& kobetu, BunruiAnalyzer& analyzer);

}  // namespace kv
