// The settings files: the program's own file, and the suite's settings
// files read by their real loaders from the drive tree.
#include "environment/code_lists.h"
#include "environment/drive_list_loader.h"
#include "environment/school_settings.h"
#include "environment/tanmatu_panel.h"
#include "environment/tanmatu_settings.h"
#include "form/main_form.h"
#include "formats/material_barcode.h"
#include "formats/operation_log.h"
#include "fuzz_support.h"
#include "fuzz_targets.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/environment_state.h"

namespace kvfuzz {
namespace {

// A host that was read writes an origin that reads as the same host.
void CheckHostRoundTrip(const kv::ServiceHost& host) {
  if (host.host.empty()) return;
  kv::ServiceHost again;
  KV_FUZZ_CHECK(kv::ParseServiceHost(host.Origin(), again));
  KV_FUZZ_CHECK(again.scheme == host.scheme && again.host == host.host && again.port == host.port);
}

// The settings folder of the shared drive + NAME.
std::u16string SettingsPath(std::u16string_view name) {
  return std::u16string(kSharedDrive) + u"\\KURAVELGYO\\KVI\\" + std::u16string(name);
}

// The first byte of an input that chooses among files: the rest is the file.
struct Chosen {
  uint8_t choice = 0;
  std::string_view bytes;
};
Chosen Choose(const uint8_t* data, size_t size) {
  if (size == 0) return {};
  return {data[0], Bytes(data + 1, size - 1)};
}

}  // namespace

void FuzzProgramSettings(const uint8_t* data, size_t size) {
  const std::string_view text = Bytes(data, size);
  kv::ProgramSettings settings = kv::DefaultProgramSettings();
  std::string error;
  const bool ok = kv::ParseProgramSettings(text, "settings.conf", settings, error);
  KV_FUZZ_CHECK(ok == error.empty());
  for (const kv::ServiceHost* host :
       {&settings.ndlSearch, &settings.bookseller, &settings.bookseller2, &settings.booksInPrint,
        &settings.creatorPages, &settings.manualPage}) {
    CheckHostRoundTrip(*host);
  }
  KV_FUZZ_CHECK(settings.defaultDrive >= u'a' && settings.defaultDrive <= u'z');

  // The first line as a host value on its own.
  kv::ServiceHost host;
  if (kv::ParseServiceHost(text.substr(0, text.find('\n')), host)) CheckHostRoundTrip(host);
}

void FuzzSchoolSettings(const uint8_t* data, size_t size) {
  FuzzServices fuzz;
  InputFile file(SettingsPath(u"school41.txt"), Bytes(data, size));
  // The loader only writes the form.
  kv::TMainForm& form = SharedForm();
  kv::SchoolSettings school;
  const int result = kv::LoadSchoolSettings(fuzz.services, form, kSharedDrive, school);
  KV_FUZZ_CHECK(result == kv::kSettingsLoaded);
  KV_FUZZ_CHECK(school.schoolNumberText.size() <= 3);
}

void FuzzSystemSettings(const uint8_t* data, size_t size) {
  FuzzServices fuzz;
  InputFile file(SettingsPath(u"ksysenv41.txt"), Bytes(data, size));
  // The loader only writes the form.
  kv::TMainForm& form = SharedForm();
  kv::SchoolSettings school;
  kv::SystemSettings system;
  const int result = kv::LoadSystemSettings(fuzz.services, form, kSharedDrive, system);
  KV_FUZZ_CHECK(result == kv::kSettingsLoaded || result == kv::kBarcodeFormatIncomplete);
  KV_FUZZ_CHECK(system.lockLevel >= 0);
  // No key-3 line leaves the count unread (0); any key-3 line bounds it.
  KV_FUZZ_CHECK(system.lockRetryCount >= 0 && system.lockRetryCount <= 30);
  // The barcode conversion takes the format as it was read.
  kv::BarcodeFormat format;
  kv::ApplyBarcodeSettings(form, school, system, format);
}

void FuzzTanmatuSettings(const uint8_t* data, size_t size) {
  FuzzServices fuzz;
  InputFile file(kv::kTanmatuFile, Bytes(data, size));
  // The loader only writes the form.
  kv::TMainForm& form = SharedForm();
  kv::TanmatuState state;
  KV_FUZZ_CHECK(kv::LoadTanmatuSettings(fuzz.store, form, state) == kv::kTanmatuOk);
  KV_FUZZ_CHECK(fuzz.store.terminalNumber == state.terminalNumber);
}

void FuzzTanmatuOptions(const uint8_t* data, size_t size) {
  FuzzServices fuzz;
  InputFile file(kv::kZousyoTanmatuFile, Bytes(data, size));
  kv::TMainForm form;
  kv::TanmatuState state;
  kv::LogState log;
  int webDataRange = 3;
  kv::WireTanmatuPanel(form, kv::TanmatuPanel{fuzz.store, state, log, &webDataRange});
  KV_FUZZ_CHECK(kv::LoadZousyoTanmatuSettings(fuzz.store, form, state) == kv::kTanmatuOk);
  // The options saved as the panel saves them load again as they were.
  std::vector<std::u16string> values;
  for (int row = 1; row <= kv::kTanmatuLastSavedRow; ++row) {
    values.push_back(form.SGtanmatu->Cell(1, row));
  }
  KV_FUZZ_CHECK(kv::SaveZousyoTanmatuSettings(fuzz.store, form) == kv::kTanmatuOk);
  KV_FUZZ_CHECK(kv::LoadZousyoTanmatuSettings(fuzz.store, form, state) == kv::kTanmatuOk);
  for (int row = 1; row <= kv::kTanmatuLastSavedRow; ++row) {
    // The file holds "row,value" as it stands, unquoted, in code page 932:
    // only a value that reads back as one field and held no byte that did
    // not decode (written back as "?") is kept whole.
    const std::u16string& value = values[row - 1];
    if (form.SGtanmatu->Cell(0, row).empty() || value.find(u'\uFFFD') != std::u16string::npos ||
        kv::SplitCommaText(value) != std::vector<std::u16string>{value}) {
      continue;
    }
    KV_FUZZ_CHECK(form.SGtanmatu->Cell(1, row) == values[row - 1]);
  }
}

void FuzzDriveList(const uint8_t* data, size_t size) {
  // First byte even: the root list of the current drive; odd: the network
  // environment's list.
  const Chosen chosen = Choose(data, size);
  FuzzServices fuzz;
  InputFile file((chosen.choice & 1) != 0 ? kv::kNetEnvDriveListPath : kv::kRootDriveListPath,
                 chosen.bytes);
  kv::DriveState drives;
  const int result = kv::LoadDriveList(fuzz.services, drives);
  if (result != kv::kDriveListOk && result != kv::kDriveListNetEnvBadTop &&
      (result > kv::kDriveListNoSystemTop || result < kv::kDriveListNoGyoumuTop)) {
    KV_FUZZ_CHECK(drives.systemDrive.empty() && drives.dataDrive.empty() &&
                  drives.gyoumuDrive.empty());
  }
  kv::DlistCaption(u'c', drives);
}

void FuzzCodeLists(const uint8_t* data, size_t size) {
  // First byte modulo 7: 0 the vendor list, 1 to 6 the code list of that type.
  const Chosen chosen = Choose(data, size);
  const int type = chosen.choice % 7;
  FuzzServices fuzz;
  // The loader only writes the form.
  kv::TMainForm& form = SharedForm();
  if (type == 0) {
    InputFile file(SettingsPath(kv::kMiseListFile), chosen.bytes);
    kv::MiseTable mise;
    kv::LoadMiseList(fuzz.services, form, kSharedDrive, mise);
    KV_FUZZ_CHECK(form.CBmise->Items().Count() >= 1);
    KV_FUZZ_CHECK(form.CBmise->Items().Get(0) == kv::kMiseFixedItem);
  } else {
    InputFile file(SettingsPath(kv::CodeListFile(type)), chosen.bytes);
    kv::LoadCodeList(fuzz.services, form, kSharedDrive, type);
    KV_FUZZ_CHECK(kv::CodeListCombo(form, type)->Items().Count() >= 1);
  }
}

void FuzzLogSettings(const uint8_t* data, size_t size) {
  FuzzServices fuzz;
  InputFile file(SettingsPath(u"logenv41.txt"), Bytes(data, size));
  kv::LogState log;
  kv::LoadLogSettings(fuzz.services, log, kSharedDrive, 19);
  // The switches read govern every line written; the day file goes again.
  kv::WriteLogLine(fuzz.services, log, 9, u"001", u"100", u"起動\r\n", u"line,detail");
  kv::WriteLogLine(fuzz.services, log, 1, u"002", u"200", u"", u"");
  fuzz.services.files->Delete(log.logFilePath);
}

}  // namespace kvfuzz
