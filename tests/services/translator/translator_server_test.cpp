/*
 * Runs the translator site inside this process on a loopback port, with the shipped table loaded.
 * Forms are posted to /translate? two ways: unencoded, as the program posts them, and
 * percent-encoded, as the start page posts them. Each JSON reply is checked row by row against
 * TranslateLine. InputTextOfForm's reading of raw and encoded forms is checked directly, and so
 * are the element ids on the start page. TgtValues copies the program's own string search, so a
 * reply must keep each tgt as the last key of its object.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <nlohmann/json.hpp>

#include "services/common/http_service.h"
#include "services/translator/translation.h"
#include "services/translator/translator_site.h"

namespace {

// The program's reading of the reply: every value from "tgt":" up to the
// next quote followed by "}".
std::vector<std::string> TgtValues(std::string reply) {
  // Example: on {"src":"a","tgt":"b"} it finds "tgt":", keeps b up to the next "}, and goes on
  // after it. A start with no end after it takes the rest of the reply and ends the loop.
  const std::string start = "\"tgt\":\"", end = "\"}";
  std::vector<std::string> out;
  while (reply.find(start) != std::string::npos) {
    reply = reply.substr(reply.find(start) + start.size());
    out.push_back(reply.substr(0, reply.find(end)));
    auto e = reply.find(end);
    reply = e == std::string::npos ? "" : reply.substr(e + end.size());
  }
  return out;
}

class TranslatorServer : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(dict_.LoadFile(TESS_DICTIONARY, error)) << error;
    http_.SetLog(nullptr);
    translator::RegisterTranslatorSite(http_, dict_);
    // Port 0 lets the system choose. Start returns the port actually in use, and the client is
    // pointed at it.
    port_ = http_.Start("127.0.0.1", 0);
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  }
  std::string Post(const std::string& body) {
    auto r = client_->Post("/translate?", body, "application/x-www-form-urlencoded");
    if (!r) return "<no answer>";
    // Each reply must be JSON with UTF-8 as its charset.
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    return r->body;
  }
  translator::Dictionary dict_;
  services::HttpService http_{"translator-test"};
  std::unique_ptr<httplib::Client> client_;
  int port_ = 0;
};

TEST_F(TranslatorServer, TheProgramsUnencodedPostGivesOneTgtPerNonBlankLine) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"two lines", "Hello world.\r\nOpen the file.", {"Hello world.", "Open the file."}},
      {"blank lines are skipped", "\r\nHello world.\r\n\r\n   \r\nOpen the file.\r\n", {"Hello world.", "Open the file."}},
      {"placeholder word", "Open dddAB1234CDddd now.", {"Open dddAB1234CDddd now."}},
      {"ampersand and equals sign stay in the text", "Tom & Jerry\r\na=b & c", {"Tom & Jerry", "a=b & c"}},
      {"quotes and backslashes", "Say \"hi\" to C:\\temp", {"Say \"hi\" to C:\\temp"}},
      {"nothing to translate", "\r\n \r\n", {}},
  };
  for (const auto& c : cases) {
    // The text follows i= unencoded, so any & and = inside it must stay part of the text.
    std::string reply = Post("doctype=json&type=AUTO&i=" + c.text);
    auto tgt = TgtValues(reply);
    ASSERT_EQ(tgt.size(), c.lines.size()) << c.what << ": " << reply;
    for (size_t i = 0; i < tgt.size(); ++i) {
      EXPECT_EQ(tgt[i], translator::TranslateLine(dict_, c.lines[i])) << c.what;
      EXPECT_FALSE(tgt[i].empty());
      EXPECT_EQ(tgt[i].find('"'), std::string::npos);
    }
    // Compact JSON, every object closing on its "tgt".
    auto json = nlohmann::ordered_json::parse(reply);
    // Dumping the parsed reply again must give it back byte for byte. That holds only if the reply
    // is compact and keeps its key order, with each row's first object starting with src and
    // ending with tgt.
    EXPECT_EQ(reply, json.dump());
    ASSERT_EQ(json["translateResult"].size(), c.lines.size());
    for (const auto& row : json["translateResult"]) EXPECT_EQ(row[0].items().begin().key(), "src");
    for (const auto& row : json["translateResult"]) EXPECT_EQ((--row[0].end()).key(), "tgt");
  }
  // With two lines in one post, the placeholder and the unknown name each come back unchanged in
  // their own row.
  auto tgt = TgtValues(Post("doctype=json&type=AUTO&i=Open dddAB1234CDddd now.\r\nTom & Jerry"));
  ASSERT_EQ(tgt.size(), 2u);
  EXPECT_NE(tgt[0].find("dddAB1234CDddd"), std::string::npos);
  EXPECT_NE(tgt[1].find("Jerry"), std::string::npos);
}

// Keeps letters, digits, '.' and '-', and writes every other byte as % plus two upper-case hex
// digits. For example, ", " gives %2C%20, and each three-byte UTF-8 character grows to nine
// characters.
std::string PercentEncoded(const std::string& s) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : s) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Rows far larger than a form field usually is: one long row, and a batch
// holding thousands of Chinese characters, raw as the program posts them and
// encoded as the start page posts them.
TEST_F(TranslatorServer, LongRowsAndLargeBatchesAreTranslated) {
  // Each sentence is 43 characters long, so 163 of them make 7 009. The expected line drops the
  // trailing blank, which the server trims.
  std::string longRow;
  while (longRow.size() < 7000) longRow += "Save the file before you close the window. ";
  std::string batch;
  std::vector<std::string> lines;
  for (int i = 0; i < 200; ++i) {
    // Each row holds ten Chinese characters besides its number and comma, so 200 rows make 2 000.
    lines.push_back("第" + std::to_string(i) + "行中文字幕，十个汉字 Open the file.");
    batch += lines.back() + "\r\n";
  }
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> lines;
  } cases[] = {
      {"7 000-character row", longRow, {longRow.substr(0, longRow.size() - 1)}},
      {"batch of 2 000 Chinese characters", batch, lines},
  };
  for (const auto& c : cases) {
    for (bool encoded : {false, true}) {
      std::string body = "doctype=json&type=AUTO&i=" + (encoded ? PercentEncoded(c.text) : c.text);
      // Once encoded, each body must exceed 8 192 bytes.
      if (encoded) ASSERT_GT(body.size(), 8192u) << c.what;
      auto tgt = TgtValues(Post(body));
      ASSERT_EQ(tgt.size(), c.lines.size()) << c.what << (encoded ? " encoded" : " raw");
      for (size_t i = 0; i < tgt.size(); ++i)
        EXPECT_EQ(tgt[i], translator::TranslateLine(dict_, c.lines[i])) << c.what;
      // In both cases the first row must come back translated, without the English "Save".
      EXPECT_EQ(tgt[0].find("Save"), std::string::npos) << c.what;
    }
  }
}

// A raw form keeps everything after i=, & and = included. An encoded form decodes + and %XX and
// stops at the next field. Only a field named exactly i counts, and a form without one gives an
// empty string.
TEST(InputTextOfForm, RawAndEncodedForms) {
  struct Case {
    const char* what;
    std::string body, text;
  } cases[] = {
      {"raw text with ampersand", "doctype=json&type=AUTO&i=Tom & Jerry", "Tom & Jerry"},
      {"raw text with field-like parts", "doctype=json&type=AUTO&i=a=1&b=2 c", "a=1&b=2 c"},
      {"encoded text", "doctype=json&type=AUTO&i=Tom+%26+Jerry%0D%0Anext", "Tom & Jerry\r\nnext"},
      {"encoded text first", "i=Hello%2C+world&doctype=json&type=AUTO", "Hello, world"},
      {"raw UTF-8", "doctype=json&type=AUTO&i=你好 world", "你好 world"},
      {"raw GBK", std::string("doctype=json&type=AUTO&i=") + "\xC4\xE3\xBA\xC3", "你好"},
      {"no text", "doctype=json&type=AUTO", ""},
      {"a field merely ending in i", "doctype=json&xi=no&type=AUTO", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(translator::InputTextOfForm(c.body), c.text) << c.what;
}

TEST_F(TranslatorServer, StartPageHoldsTheElementsTheProgramDrives) {
  auto r = client_->Get("/");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->get_header_value("Content-Type"), "text/html; charset=utf-8");
  // These ids and the form address are what the program looks for on the page, and the input must
  // be a textarea.
  for (const char* id : {"id=\"inputoriginal\"", "id=\"inputdelete\"", "id=\"transtarget\"", "/translate?"})
    EXPECT_NE(r->body.find(id), std::string::npos) << id;
  EXPECT_NE(r->body.find("<textarea id=\"inputoriginal\""), std::string::npos);
}

}  // namespace
