#pragma once
// The bibliographic record parser: a stored record text, put into the memo
// Mbsyosi by the caller, fills the base-record controls of the form.
#include <string>
#include <string_view>

#include "program/syosi_state.h"

namespace kv {

class TMainForm;
struct FetchedSyosi;
struct ServiceHost;

// Creator ids longer than this are cut to it.
inline constexpr size_t kCreatorIdUnits = 15;

// Fills the base-record controls from the text of form.Mbsyosi: each known
// field's value goes into its control unchanged (titles, readings and
// authors without a digit go to the first empty control of their group,
// subject headings accumulate with "／"), and the remarks field sets the
// four marker positions of STATE. Then each author stored as
// "name/reading" with an empty reading field is split, each author holding
// ":" gets its creator id (state.writerCreatorId), creator page
// (fetched.writerTenkyoUrl, on CREATOR_PAGES: see UnionCatalogueCreatorPage)
// and enabled authority button Btenkyo_w1 to 4, and "_", ";" and
// U+3000 in authors and readings become ASCII spaces.
// Clears nothing: controls whose fields the text lacks keep what they held,
// so a caller that needs an empty form resets it first. A text of 8192
// units or more fills nothing. Shows the memo's length in Lkihonsize and
// twice the parsed length in Lkihonsize2.
void LoadSyosiRecordToForm(TMainForm& form, SyosiState& state, FetchedSyosi& fetched,
                           const ServiceHost& creatorPages);

// Empties every control that LoadSyosiRecordToForm can fill, and Ljan: what
// an opening does before it parses a stored record, so that nothing of the
// form's previous record mixes into it.
void ClearSyosiRecordControls(TMainForm& form);

// "_", ";" and U+3000 turned into ASCII spaces: the separators the record
// sources put into names and readings.
std::u16string CleanAuthorWorkText(std::u16string authorWorkText);

// The four marker positions (1-based, 0 when absent) of REMARKS.
void SetRemarkMarkPositions(SyosiState& state, std::u16string_view remarks);

// The union catalogue's creator page of CREATOR_ID: plain http on the
// configured host, path "/webcatplus/details/creator/" + the id as one
// percent-encoded path segment + ".html". Empty when no host is configured.
std::u16string UnionCatalogueCreatorPage(const ServiceHost& creatorPages,
                                         std::u16string_view creatorId);

}  // namespace kv
