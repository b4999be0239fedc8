#pragma once
// A program over a real drive tree with its web lookups pointed at a
// loopback HTTP server (tests/support/http_server.py) that serves stored
// pages by path and records every request. The hosts of the sources that
// a test does not serve point at a port where nothing listens.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "formats/operation_log.h"
#include "formats/store_fixture.h"
#include "platform/cp932.h"
#include "platform/http_client.h"
#include "platform/settings.h"
#include "platform/text.h"
#include "program/program.h"
#include "support/loopback_servers.h"
#include "testing/test_services.h"

namespace kvtest {

// The code every lookup of these tests asks for, and where its pages lie.
inline constexpr char kCode[] = "9784000000000";
inline constexpr char kRecordId[] = "R100000002-I000000001";

class LookupFixture : public StoreFixture {
 protected:
  LookupFixture() {
    std::filesystem::create_directories(pages.path());
    EXPECT_TRUE(server.Start(pages.path())) << server.ErrorOutput();
    settings = kv::DefaultProgramSettings();
    const std::string refused = "http://127.0.0.1:" + std::to_string(nobody.port());
    for (kv::ServiceHost* h : {&settings.ndlSearch, &settings.bookseller, &settings.bookseller2,
                               &settings.booksInPrint}) {
      kv::ParseServiceHost(refused, *h);
    }
    kv::ParseServiceHost("id.example", settings.ndlId);
    kv::ParseServiceHost("creator.example", settings.creatorPages);
    httpOptions.connectTimeoutMs = 2000;
    httpOptions.totalTimeoutMs = 3000;
    services.launcher = &launcher;
    services.settings = &settings;
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVLGS41");
    tree.Files().MakeFolders(u"C:\\KURAVELGYO\\KVI");
    tree.WriteHost(u"C:\\KURAVELGYO\\KVI\\logenv41.txt", "19,x,11111111,9\r\n");
  }

  // Makes the program; call after changing settings or httpOptions.
  kv::Program& Make() {
    http = std::make_unique<kv::CurlHttpClient>(httpOptions);
    services.http = http.get();
    program = std::make_unique<kv::Program>(services);
    kv::StoreContext& s = program->store;
    s.dataDrive = u"D:";
    s.gyoumuDrive = u"C:";
    s.lockLevel = 3;
    s.terminalNumber = 7;
    kv::LoadLogSettings(program->services(), program->log, u"C:", 19);
    program->form().Show();
    program->application().UserActivateWindow();
    return *program;
  }

  // The source at SETTING served by the loopback server.
  void Serve(kv::ServiceHost& setting) { kv::ParseServiceHost(server.HostSetting(), setting); }
  void ServeAll() {
    for (kv::ServiceHost* h : {&settings.ndlSearch, &settings.bookseller, &settings.bookseller2,
                               &settings.booksInPrint}) {
      Serve(*h);
    }
  }

  // Stores BYTES as the page of PATH (relative, no leading slash).
  void Page(const std::string& path, const std::string& bytes) {
    const std::filesystem::path file = std::filesystem::path(pages.path()) / path;
    std::filesystem::create_directories(file.parent_path());
    WriteWholeFile(file.string(), bytes);
  }
  void PageFrom(const std::string& path, const std::string& fixture) {
    Page(path, ReadWholeFile(std::string(KV_TEST_FIXTURES) + "/pages/" + fixture));
  }
  // The stored pages of one national-library record found by kCode.
  void NdlPages(const std::string& detailFixture = "ndl_detail_full.html") {
    PageFrom("bib", "ndl_search_one_hit.html");
    PageFrom(std::string("books/") + kRecordId, detailFixture);
  }

  std::string SearchTarget() const {
    return std::string("/bib?cs=marc&display=panel&from=0&size=20&keyword=") + kCode +
           "&f-mt=dtbook&f-doc_style=paper&f-ht=ndl&f-ht=library";
  }
  std::string DetailTarget() const { return std::string("/books/") + kRecordId; }
  std::string ProductTarget() const { return std::string("/f/dsg-01-") + kCode; }
  std::string PriceTarget() const { return std::string("/book/") + kCode; }
  std::string BooksInPrintTarget() const { return std::string("/book-details/") + kCode; }

  // The operation log's lines of this run (of every day's file: a test on
  // the real clock logs under today's date).
  std::vector<std::u16string> LogLines() {
    std::vector<std::u16string> lines;
    const std::string folder = tree.Host(u"C:\\KURAVELGYO\\KVLGS41");
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      if (entry.path().extension() != ".log") continue;
      for (auto& line : kv::SplitLines(kv::DecodeCp932(ReadWholeFile(entry.path().string())))) {
        lines.push_back(std::move(line));
      }
    }
    return lines;
  }
  // The log lines of failed fetches.
  std::vector<std::u16string> FetchFailures() {
    std::vector<std::u16string> out;
    for (const std::u16string& line : LogLines()) {
      if (line.find(u"WEBページ取得失敗") != std::u16string::npos) out.push_back(line);
    }
    return out;
  }

  kv::TMainForm& f() { return program->form(); }

  TempFolder pages;
  LoopbackHttpServer server;
  LoopbackPort nobody{false};
  kv::ProgramSettings settings;
  kv::HttpClientOptions httpOptions;
  kv::RecordingLauncher launcher;
  std::unique_ptr<kv::CurlHttpClient> http;
  std::unique_ptr<kv::Program> program;
};

}  // namespace kvtest
