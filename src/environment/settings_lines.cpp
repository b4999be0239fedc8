/*
 * Reads files and splits lines for the loaders, leaving a copy of each result in the form's hidden
 * lists.
 */
#include "environment/settings_lines.h"

#include "form/main_form.h"
#include "platform/services.h"
#include "platform/text.h"

namespace kv {

FileStatus LoadIntoKari(Services& s, TMainForm& form, std::u16string_view path,
                        std::vector<std::u16string>& lines) {
  const FileStatus status = ReadTextLines(*s.files, path, lines);
  // Assigned whatever the status, so a failed read does not leave the previous file's lines
  // behind.
  form.LBkari->Items().Assign(lines);
  return status;
}

std::vector<std::u16string> SplitIntoSplter(TMainForm& form, std::u16string_view line) {
  std::vector<std::u16string> fields = SplitCommaText(line);
  form.LBsplter->Items().Assign(fields);
  return fields;
}

}  // namespace kv
