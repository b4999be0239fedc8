#pragma once
// How the settings and list loaders read their files: the file whole, in
// code page 932, into the hidden list LBkari, and each line split by the
// comma-text rule into LBsplter, whose items are then the line's fields.
// The two lists stay as the last load left them, as other routines of the
// form find them.
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace kv {

struct Services;
class TMainForm;

// Reads PATH into LBkari and LINES. kNotFound when the file is missing, any
// other failure as the file service reports it; LINES is empty then and
// LBkari cleared.
FileStatus LoadIntoKari(Services& s, TMainForm& form, std::u16string_view path,
                        std::vector<std::u16string>& lines);

// The fields of LINE, also put into LBsplter.
std::vector<std::u16string> SplitIntoSplter(TMainForm& form, std::u16string_view line);

}  // namespace kv
