/*
 * Lets a test type a record into the form, save it through the real transaction and inspect what
 * reached the disk. The constructor wires the services once, while Start builds the program and
 * can run again in the same test. Files, clock and shown boxes then carry over, so two runs over
 * one tree can be compared. TypeRecord comes before Save, which fills in only the accession
 * number. Buckets and LogLines read the host files directly, so they also see what an earlier
 * program wrote.
 */
#pragma once
// One program over a fresh drive tree with the index steps installed: data
// drive "D:", business-data drive "C:", terminal 7, the save's real steps.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form/main_form.h"
#include "formats/operation_log.h"
#include "formats/store_fixture.h"
#include "index/index_steps.h"
#include "platform/byte_lines.h"
#include "platform/cp932.h"
#include "platform/text.h"
#include "program/program.h"
#include "store/save_transaction.h"
#include "testing/test_services.h"

namespace kvtest {

class IndexProgramTest : public ::testing::Test {
 protected:
  IndexProgramTest() {
    services.files = &tree.Files();
    services.clock = &clock;
    services.messages = &boxes;
    services.system = &system;
    Start();
  }

  // On a second call the new program is built before the old one is destroyed, and pointers into
  // the old form dangle afterwards.
  void Start() {
    program = std::make_unique<kv::Program>(services);
    kv::Program& p = *program;
    p.store.dataDrive = u"D:";
    p.store.gyoumuDrive = u"C:";
    p.drives.dataDrive = u"D:";
    p.drives.gyoumuDrive = u"C:";
    p.store.lockLevel = 2;
    p.store.lockRetryCount = 2;
    p.store.terminalNumber = 7;
    // DriveTree makes only the data, flag and lock folders. KURAVELIDX is not made here, so it may
    // be absent until a bucket is written.
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI");
    tree.Files().MakeFolders(u"D:\\KURAVELDAT\\ZENBUNsyosi");
    kv::LoadLogSettings(p.services(), p.log, u"C:", 19);
    p.log.logLevel = 9;
    for (kv::ComboBox* combo : {form().CBsiryou, form().CBhimoku, form().CBsyubetu}) {
      combo->Items().Add(u"1:図書");
      combo->Items().Add(u"2:図書費");
    }
    kv::InstallIndexSteps(p);
  }

  kv::TMainForm& form() { return program->form(); }

  // A record with its holdings fields, as the librarian leaves it.
  void TypeRecord(std::u16string_view title, std::u16string_view author = u"",
                  std::u16string_view note = u"") {
    kv::TMainForm& f = form();
    f.EbookN->SetText(std::u16string(title));
    // An omitted author or note is written as empty text, so nothing carries over from an earlier
    // record.
    f.EwriterN->SetText(std::u16string(author));
    f.Etokki->SetText(std::u16string(note));
    f.EpubN->SetText(u"福音館書店");
    f.Ebunrui->SetText(u"913");
    f.CBsiryou->SetText(u"1:図書");
    f.CBhimoku->SetText(u"2:図書費");
    f.CBsyubetu->SetText(u"1:購入");
    f.Eszei->SetText(u"10");
    f.Eukey->SetText(u"2024/3/15");
    program->record.recordModified = 1;
  }

  int Save(int accession) {
    form().Eznum->SetText(kv::IntText(accession));
    return kv::SaveTourokuRecord(*program, accession, kv::kSaveResetForm);
  }

  // Every bucket file under \KURAVELIDX: its path below the tree and bytes.
  std::map<std::string, std::string> Buckets() {
    std::map<std::string, std::string> files;
    const std::string root = tree.Host(u"D:\\KURAVELIDX");
    // Iterating a missing folder would throw; no index yet counts as no buckets.
    if (!std::filesystem::exists(root)) return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      // A folder standing where a bucket file belongs is not counted.
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      files[std::filesystem::relative(entry.path(), root).string()] = bytes.str();
    }
    return files;
  }

  std::vector<std::u16string> Items(const kv::ListBox* list) { return list->Items().Items(); }

  // The file name holds a fixed day, so the clock must stay on it.
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    for (const auto& line :
         kv::SplitLines(kv::DecodeCp932(tree.ReadHost(u"C:\\KURAVELGYO\\KVLGS41\\20260401.log")))) {
      lines.push_back(kv::ToUtf8(line));
    }
    return lines;
  }

  // Services points into the members above it; program, declared last, is destroyed first.
  DriveTree tree;
  kv::ManualClock clock;
  kv::ScriptedMessageBoxes boxes;
  kv::FixedSystemInfo system{u"PC-07", u"librarian", "/"};
  kv::Services services;
  std::unique_ptr<kv::Program> program;
};

}  // namespace kvtest
