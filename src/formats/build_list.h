#pragma once
// The suite's build list: systemDrive + "\KV41\Menu\kv41bldlist.txt", kept by
// the maker's update tooling; one line per program of the suite in code page
// 932, "<program number>,<build number>[,…]" (further fields are not read).
#include <string>
#include <string_view>

namespace kv {

// SYSTEM_DRIVE: the drive prefix "X:" of the drive list.
std::u16string BuildListPath(std::u16string_view systemDrive);

// 1 when some line of FILE (the list's bytes) names PROGRAM with a build
// greater than BUILD, 0 otherwise. Each line is split as a comma text; a
// line of fewer than two fields is passed over; both numbers are the
// fields' leading integers. Every line is looked at.
int NewerBuildListed(std::string_view file, int program, int build);

}  // namespace kv
