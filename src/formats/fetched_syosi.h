#pragma once
// The fetched record: the bibliographic record an ISBN/JAN lookup assembles
// from the outside catalogues before it goes onto the entry form. The lookup
// resets it, lets each source fill the fields still empty (a source never
// clears a field), then runs ApplyFetchedSyosiExtras, NormalizeFetchedSyosi
// and ShowFetchedSyosi, in that order, and finally rebuilds the record text
// from the form. The routines that reset it with the form and show it there
// are in src/store/fetched_syosi_form.h.
#include <array>
#include <string>
#include <string_view>

namespace kv {

// The sources that fill a field are noted beside it: N the national library,
// B the bookseller pages, P the books-in-print database.
struct FetchedSyosi {
  std::u16string title;         // N B P
  std::u16string titleYomi;     // N
  std::u16string subtitle;      // no source
  std::u16string subtitleYomi;  // no source
  std::u16string series;        // N
  std::u16string seriesYomi;    // no source
  std::array<std::u16string, 4> writer;           // authors 1-4: N (1-4), B (1-2), P (1)
  std::array<std::u16string, 4> writerYomi;       // N
  std::array<std::u16string, 4> writerTenkyoUrl;  // authority pages: N, the record loader
  std::u16string isbn;           // N; else the looked-up code
  std::u16string publisher;      // N B P
  std::u16string publisherYomi;  // no source
  std::u16string pubDate;        // N B P
  std::u16string pages;          // N B P
  std::u16string size;           // N B
  std::u16string gensyo;         // title in the original language; no source
  std::u16string teika;          // list price, an integer text after the normalisation
  std::u16string bunrui;         // N B
  std::u16string kanzi;          // volume; no source
  std::u16string hanb;           // edition or format: P
  std::u16string formatSize;     // B
  std::u16string kenmei;         // subject heading: N
  std::u16string kenmeiYomi;     // N
  std::u16string mokuzi;         // table of contents: B
  std::u16string naiyou;         // contents description: B P
  std::u16string syuuroku;       // included works, or the author profile after the extras: B
  std::u16string tyuuki;         // general note; no source
  std::u16string writerProfile;  // B P; moved into syuuroku by the extras
  std::u16string zenkoku;        // national bibliography number: N
  std::u16string syosiId;        // national-library record ID: N
  std::u16string syosiUri;       // the record's page URL: N
  std::u16string pubPlace;       // N
  std::u16string marcNo;         // N
  std::u16string ndlscNo;        // N
  std::u16string audience;       // N
  std::u16string materialType;   // N
  std::u16string language;       // N
  std::u16string bunruiKeyword;  // N
  std::u16string sankou;         // reference notes, built by the display
  std::u16string tokki;          // special note; no source
  std::u16string researchNote;   // "OPAC再検索" or empty; set by the lookup, kept by the reset

  bool operator==(const FetchedSyosi&) const = default;
};

// Empties syuuroku and mokuzi when at least half of the samples of the
// description occur in them, and mokuzi when at least half of the samples
// of the included works occur in it.
void DropDuplicateNotes(FetchedSyosi& fetched);

// Puts the fields into the forms the entry form expects: widths, the page
// and size separators, the list price as a plain integer, the author
// separators; drops a one-character subject and a description under six
// units.
void NormalizeFetchedSyosi(FetchedSyosi& fetched);


// The first separator between family and given name becomes "，" (LATIN)
// or "　": the first ", " when there is one, else the first of U+2016, "／",
// "/", ",", " ", ";", ":" in that order of preference.
std::u16string NormalizeAuthorSeparator(std::u16string name, bool latin);

// True when fewer than four units lie outside the ASCII letters and
// ";, :-"; false for an empty text.
bool IsMostlyLatin(std::u16string_view text);

// The first "[" and then the first "]" deleted.
std::u16string StripBrackets(std::u16string text);

// Every ASCII space to "　", then every "<br　/>", "<b>", "</b>" and "<p>"
// deleted, each until none is left.
std::u16string CleanHtmlText(std::u16string text);

}  // namespace kv
