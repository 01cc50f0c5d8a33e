// The backend client over its embedded back end: when callbacks run, what each call answers,
// and what a damaged records file gives.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "support/backend_world.h"

using engine::BackendClient;
using engine::BackendError;
using engine::BackendRecord;

namespace {

// Each key is a table and each list holds its rows. Row c1 points to i1 in Info while c2 has no
// Related key at all, so one query shows both cases. User u1 is stored with the token "r:good",
// the one that the update test gets accepted.
constexpr const char* kRecords = R"({
  "Config": [{"objectId": "c1", "flag": true, "Related": {"__type": "Pointer", "className": "Info", "objectId": "i1"}},
             {"objectId": "c2", "flag": false}],
  "Info": [{"objectId": "i1", "title": "hello"}],
  "_User": [{"objectId": "u1", "username": "ann", "sessionToken": "r:good"}]
})";

// The flag is kept as text so that a test can tell three outcomes apart: "True", "False", and
// empty for a value that is missing or mistyped. The base class must read too, since it fills the
// objectId the tests compare.
struct Config : BackendRecord {
  std::string flag;
  void ReadFields(engine::RecordReader& r) override {
    BackendRecord::ReadFields(r);
    flag = r.BooleanText("flag");
  }
};

// Adds a field that the stored user row lacks, so a later read that finds "zed" proves the update
// was kept.
struct Named : engine::BackendUser {
  void WriteFields(engine::RecordWriter& w) const override {
    BackendUser::WriteFields(w);
    w.Text("nickname", "zed");
  }
};

class BackendClientTest : public BackendWorld {};

TEST_F(BackendClientTest, ACallbackRunsOnceInTheNextFrameNeverInsideTheCall) {
  BackendClient& client = Use(Embedded(kRecords));
  int calls = 0;
  Config got;
  client.FetchRecord<Config>("Config", "c1", [&](const Config& c, const BackendError* e) {
    ++calls;
    got = c;
    EXPECT_EQ(e, nullptr);
  });
  EXPECT_EQ(calls, 0) << "answered inside the call";
  // The call is counted as pending from the moment it is made until its callback has run, which is
  // why this is 1 here and 0 at the end.
  EXPECT_EQ(backend->pending(), 1);
  Step();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.objectId, "c1");
  EXPECT_EQ(got.flag, "True");
  // Five more frames would expose a callback that is kept and run again.
  Step(5);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(backend->pending(), 0);
}

TEST_F(BackendClientTest, ACallStartedByACallbackIsAnsweredAFrameLater) {
  BackendClient& client = Use(Embedded(kRecords));
  std::vector<int> frames;
  int frame = 0;
  client.FetchRecord<Config>("Config", "c1", [&](const Config&, const BackendError*) {
    frames.push_back(frame);
    // The inner fetch is made while frame 1 is handing out answers. It must wait for frame 2,
    // giving {1, 2}; a back end that drained new calls in the same pass would give {1, 1}. Both
    // callbacks read the loop's own counter by reference, so they record the frame in which they
    // ran.
    client.FetchRecord<Config>("Config", "c2", [&](const Config&, const BackendError*) { frames.push_back(frame); });
  });
  for (frame = 1; frame <= 4; ++frame) Step();
  EXPECT_EQ(frames, (std::vector<int>{1, 2}));
}

TEST_F(BackendClientTest, AnUnknownRecordIsAnErrorWithTheServersMessage) {
  BackendClient& client = Use(Embedded(kRecords));
  std::optional<BackendError> error;
  Config got;
  // A value left here from before shows whether the callback really received a fresh record: if
  // the error path handed over nothing, "stale" would survive.
  got.objectId = "stale";
  client.FetchRecord<Config>("Config", "nope", [&](const Config& c, const BackendError* e) {
    if (e) error = *e;
    got = c;
  });
  Step();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, BackendError::kObjectNotFound);
  EXPECT_EQ(error->message, "Object not found.");
  EXPECT_EQ(got.objectId, "") << "an error hands over a default record";
}

TEST_F(BackendClientTest, AQueryListsTheRowsInOrderWithTheRelatedRecordInline) {
  BackendClient& client = Use(Embedded(kRecords));
  std::vector<std::string> ids;
  bool called = false;
  client.QueryTable<Config>("Config", engine::BackendQuery{}.Include("Related"),
                            [&](const std::vector<Config>& rows, const BackendError* e) {
                              called = true;
                              EXPECT_EQ(e, nullptr);
                              for (const Config& c : rows) ids.push_back(c.objectId + ":" + c.flag);
                            });
  Step();
  ASSERT_TRUE(called);
  EXPECT_EQ(ids, (std::vector<std::string>{"c1:True", "c2:False"}));

  // The related record comes inline with the first row, as a record of its own.
  std::vector<std::string> related;
  struct WithRelated : Config {
    std::string title = "-";
    void ReadFields(engine::RecordReader& r) override {
      Config::ReadFields(r);
      // Related gives an empty optional unless the record came inline, so the title stays "-" both
      // for c2, which has no pointer, and for c1 when the query did not include the column.
      if (auto rel = r.Related("Related")) title = rel->Text("title");
    }
  };
  client.QueryTable<WithRelated>("Config", engine::BackendQuery{}.Include("Related"),
                                 [&](const std::vector<WithRelated>& r, const BackendError*) {
                                   for (const WithRelated& w : r) related.push_back(w.title);
                                 });
  // Both queries are made before the one step below and are answered in it, in the order of the
  // calls. The first adds "hello" and "-", the second "-" twice.
  client.QueryTable<WithRelated>("Config", {}, [&](const std::vector<WithRelated>& r, const BackendError*) {
    for (const WithRelated& w : r) related.push_back(w.title);
  });
  Step();
  EXPECT_EQ(related, (std::vector<std::string>{"hello", "-", "-", "-"})) << "inline only when asked for";
  // Starting at -1 separates a callback that never ran from one that received an empty list.
  int rows = -1;
  client.QueryTable<Config>("Missing", {}, [&](const std::vector<Config>& r, const BackendError* e) {
    EXPECT_EQ(e, nullptr);
    rows = static_cast<int>(r.size());
  });
  Step();
  EXPECT_EQ(rows, 0) << "a table with no rows answers an empty list";
}

TEST_F(BackendClientTest, AUserUpdateNeedsTheUsersSessionToken) {
  BackendClient& client = Use(Embedded(kRecords));
  struct Case {
    const char* token;
    int code;  // 0: accepted
  };
  // No token is refused with 206, a token that is not the user's with 209, and the stored one is
  // accepted. A refusal must leave the time empty as well as carry a message.
  for (const Case& c : {Case{"", 206}, Case{"r:bad", 209}, Case{"r:good", 0}}) {
    std::string at;
    std::optional<BackendError> error;
    int calls = 0;
    client.UpdateUser("u1", Named{}, c.token, [&](const std::string& updatedAt, const BackendError* e) {
      ++calls;
      at = updatedAt;
      if (e) error = *e;
    });
    Step(2);
    EXPECT_EQ(calls, 1) << c.token;
    if (c.code) {
      ASSERT_TRUE(error) << c.token;
      EXPECT_EQ(error->code, c.code);
      EXPECT_FALSE(error->message.empty());
      EXPECT_EQ(at, "");
    } else {
      EXPECT_FALSE(error) << error->message;
      // The 24 characters are 10 for the date, 1 for the T, 12 for the time with its milliseconds,
      // and 1 for the Z.
      EXPECT_EQ(at.size(), 24u) << at;  // 2026-01-01T00:00:00.000Z
      EXPECT_EQ(at.back(), 'Z');
    }
  }
  // The accepted update is what a later read of the user sees.
  engine::BackendUser user;
  struct Nick : engine::BackendUser {
    std::string nickname;
    void ReadFields(engine::RecordReader& r) override {
      BackendUser::ReadFields(r);
      nickname = r.Text("nickname");
    }
  } nick;
  // Users are read through the ordinary fetch, with the user table's name in place of a plain
  // table.
  client.FetchRecord<Nick>(BackendClient::kUserTable, "u1", [&](const Nick& n, const BackendError*) { nick = n; });
  Step();
  EXPECT_EQ(nick.nickname, "zed");
}

TEST_F(BackendClientTest, ACallbackOfADestroyedClientNeverRuns) {
  BackendClient& client = Use(Embedded(kRecords));
  int calls = 0;
  client.FetchRecord<Config>("Config", "c1", [&](const Config&, const BackendError*) { ++calls; });
  // The holder goes while the fetch is still pending. The frames that follow give a late answer
  // its chance to arrive, and the count must fall to 0 although no callback ran.
  engine::Destroy(*holder);
  Step(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(backend->pending(), 0);
}

TEST_F(BackendClientTest, ADamagedRecordsFileFailsEveryCallWithItsReason) {
  struct Case {
    const char* what;
    std::string text;
    const char* file;  // in place of a file holding the text: a name under the temporary folder
    const char* says;  // in the error
  };
  const std::string fifo = testing::TempDir() + "/records_fifo_" + std::to_string(::getpid());
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here.
  // The back end has to look at the kind of file first, or the test would hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  // Answering a fetch copies the record: 100,000 levels would exhaust the stack.
  const std::string deep =
      R"({"Config": [{"objectId": "c1", "x": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}";
  const Case cases[] = {
      {"not JSON", "{\"Config\": [", nullptr, "not a JSON object"},
      {"a list", "[]", nullptr, "not a JSON object"},
      {"no file", "", "no_such_records.json", "does not exist"},
      {"a FIFO with no writer", "", "", "is a FIFO"},
      {"nested 100,000 deep", deep, nullptr, "nests deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::BackendDef def = Embedded(c.text);
    // A null name keeps the file that holds the text, an empty name selects the FIFO, and any
    // other name is looked up under the temporary folder.
    if (c.file) def.recordsFile = *c.file ? testing::TempDir() + "/" + c.file : fifo;
    engine::ScopedLogCapture log;
    BackendClient& client = Use(def);
    // The capture began before the client was set up and no call has been made yet, so this line
    // comes from the setup itself. The fetch below then gets the reason again, in its own error.
    EXPECT_EQ(log.lines().size(), 1u) << c.what;
    std::optional<BackendError> error;
    client.FetchRecord<Config>("Config", "c1", [&](const Config&, const BackendError* e) {
      if (e) error = *e;
    });
    Step();
    ASSERT_TRUE(error) << c.what;
    EXPECT_NE(error->message.find("records file"), std::string::npos) << error->message;
    EXPECT_NE(error->message.find(c.says), std::string::npos) << error->message;
  }
  std::remove(fifo.c_str());
}

TEST_F(BackendClientTest, ARecordsFileOverTheCapIsRefused) {
  std::string big = R"({"Config": [{"objectId": "c1", "pad": ")" + std::string(5000, 'x') + R"("}]})";
  engine::BackendDef def = Embedded(big);
  // The 5,000 letters of padding alone put the file over this cap.
  def.maxAnswerBytes = 4096;
  BackendClient& client = Use(def);
  std::optional<BackendError> error;
  client.FetchRecord<Config>("Config", "c1", [&](const Config&, const BackendError* e) {
    if (e) error = *e;
  });
  Step();
  ASSERT_TRUE(error);
  EXPECT_NE(error->message.find("larger than 4096"), std::string::npos) << error->message;
  def.maxAnswerBytes = big.size();
  BackendClient& exact = Use(def);
  bool ok = false;
  exact.FetchRecord<Config>("Config", "c1", [&](const Config&, const BackendError* e) { ok = !e; });
  Step();
  EXPECT_TRUE(ok) << "a file of exactly the cap is read";
}

TEST_F(BackendClientTest, AMistypedKeyCostsOneLogLineAndTheRecordStillArrives) {
  BackendClient& client = Use(Embedded(R"({"Config": [{"objectId": "c1", "flag": "yes"}]})"));
  engine::ScopedLogCapture log;
  bool arrived = false;
  client.FetchRecord<Config>("Config", "c1", [&](const Config& c, const BackendError* e) {
    // One bad field does not fail the record: there is no error, the objectId is read, and only
    // the flag falls back to empty.
    arrived = !e && c.objectId == "c1" && c.flag.empty();
  });
  Step();
  EXPECT_TRUE(arrived);
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].text, "backend record Config/c1: \"flag\" is text, not a boolean; their defaults are used");
}

TEST_F(BackendClientTest, TheLogSinkHearsEachCallAndFailure) {
  BackendClient& client = Use(Embedded(kRecords));
  std::vector<std::string> lines;
  BackendClient::SetLogSink([&](std::string_view l) { lines.emplace_back(l); });
  client.FetchRecord<Config>("Config", "zz", [](const Config&, const BackendError*) {});
  Step();
  // The sink is static and its lambda refers to the local list, so it must be taken off before
  // this test returns. Otherwise a later test's call would write into a dead vector.
  BackendClient::SetLogSink(nullptr);
  EXPECT_EQ(lines, (std::vector<std::string>{"backend: fetch Config/zz",
                                             "backend: fetch Config/zz failed: Object not found."}));
}

}  // namespace
