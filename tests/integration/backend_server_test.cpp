// The backend client against a real Parse server seeded with the shipped records
// (scripts/backend.sh run, as make test does, names it in THRONG_BACKEND_URL).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/services/backend_def.h"
#include "game/monetisation/dialog_info.h"
#include "game/monetisation/my_game_table.h"
#include "game/monetisation/table.h"
#include "game/monetisation/users.h"
#include "support/backend_world.h"

using engine::BackendClient;
using engine::BackendError;

namespace {

// An unset variable gives an empty string, because building a std::string from a null pointer is
// undefined.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Every test needs the live server: it points the client at it with Use, sends a request, then
// steps frames until the callback has run. The callbacks write to the test's locals by reference,
// so a test must wait for the answer before it returns.
class BackendServerTest : public BackendWorld {
 protected:
  void SetUp() override {
    // Skipping in SetUp keeps the test body from running, so no request goes out to an empty
    // address.
    if (Env("THRONG_BACKEND_URL").empty())
      GTEST_SKIP() << "no server: run through make test, or scripts/backend.sh run ctest -L backend";
  }
  // The sink is static and would outlast the test; clearing it in the destructor also covers a
  // test that stops early on an assertion.
  ~BackendServerTest() override { BackendClient::SetLogSink(nullptr); }

  // Returns a fresh definition by value, so a test can change its copy, as the wrong key case
  // does.
  static engine::BackendDef Server() {
    engine::BackendDef def;
    def.kind = engine::BackendDef::Kind::ParseRest;
    def.serverUrl = Env("THRONG_BACKEND_URL");
    def.applicationId = Env("THRONG_BACKEND_APP_ID");
    def.restKey = Env("THRONG_BACKEND_REST_KEY");
    return def;
  }
};

TEST_F(BackendServerTest, TheConfigurationRecordComesAsShipped) {
  BackendClient& client = Use(Server());
  std::optional<Table> got;
  client.FetchRecord<Table>(Table::TABLE_NAME, "NZgVXXXa", [&](const Table& t, const BackendError* e) {
    // A failed ASSERT leaves only the lambda, so got stays empty and the check after the wait is
    // what ends the test. The message is read only on failure, when e is not null.
    ASSERT_EQ(e, nullptr) << e->message;
    got = t;
  });
  StepUntil([&] { return got.has_value(); });
  ASSERT_TRUE(got);
  EXPECT_EQ(got->objectId, "NZgVXXXa");
  EXPECT_FALSE(got->createdAt.empty()) << "the server's own bookkeeping";
  EXPECT_TRUE(got->isShowAd);
  EXPECT_EQ(got->number, 3);
  EXPECT_FALSE(got->UpdateIsShow);
  EXPECT_FALSE(got->UpdateIsForced);
  EXPECT_EQ(got->UpdateGpID, "com.throng.example");
  EXPECT_EQ(got->UpdateTitle, "A new version of Throng is out");
  EXPECT_EQ(got->UpdateImgUrl, "https://throng.example/update.png");
  EXPECT_EQ(got->DialogInfoID, nullptr);
}

TEST_F(BackendServerTest, AQueryReturnsTheRelatedDialogRecordInline) {
  BackendClient& client = Use(Server());
  // Reads the table's own fields first, then the related record if the row carries one; otherwise
  // dialog stays empty, which tells the two cases apart.
  struct WithDialog : Table {
    std::optional<DialogInfo> dialog;
    void ReadFields(engine::RecordReader& r) override {
      Table::ReadFields(r);
      if (auto rel = r.Related("DialogInfoID")) {
        dialog.emplace();
        dialog->ReadFields(*rel);
      }
    }
  };
  std::vector<WithDialog> rows;
  bool done = false;
  // Include asks the server to send the related record's fields within the row instead of a bare
  // pointer to it.
  client.QueryTable<WithDialog>(Table::TABLE_NAME, engine::BackendQuery{}.Include("DialogInfoID"),
                                [&](const std::vector<WithDialog>& r, const BackendError* e) {
                                  ASSERT_EQ(e, nullptr) << e->message;
                                  rows = r;
                                  done = true;
                                });
  StepUntil([&] { return done; });
  ASSERT_EQ(rows.size(), 2u);
  // The query asks for no order, so the row is found by its id, not its position.
  const auto with =
      std::find_if(rows.begin(), rows.end(), [](const WithDialog& w) { return w.objectId == "UdQpGGGK"; });
  ASSERT_NE(with, rows.end());
  ASSERT_TRUE(with->dialog) << "the related record came as a pointer only";
  EXPECT_EQ(with->dialog->objectId, "uQK34449");
  EXPECT_EQ(with->dialog->infoTitle, "More games from the makers of Throng");
  EXPECT_EQ(with->dialog->gpID, "com.throng.example.more");

  std::vector<DialogInfo> dialogs;
  // Must be reset, or the next wait would end at once on the first query's answer.
  done = false;
  client.QueryTable<DialogInfo>(DialogInfo::TABLE_NAME, engine::BackendQuery{}.Include("DialogInfoID"),
                                [&](const std::vector<DialogInfo>& r, const BackendError* e) {
                                  ASSERT_EQ(e, nullptr) << e->message;
                                  dialogs = r;
                                  done = true;
                                });
  StepUntil([&] { return done; });
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0].objectId, "uQK34449");
  EXPECT_FALSE(dialogs[0].isShow);
}

TEST_F(BackendServerTest, AnUnknownRecordAndAWrongKeyAreErrorsWithTheServersMessage) {
  struct Case {
    const char* what;
    std::string key;
    const char* id;
    int code;
    const char* message;
  };
  const Case cases[] = {
      {"unknown id", Env("THRONG_BACKEND_REST_KEY"), "nothere1", 101, "Object not found."},
      {"wrong key", "not-the-key", "NZgVXXXa", 403, "unauthorized"},
  };
  for (const Case& c : cases) {
    engine::BackendDef def = Server();
    def.restKey = c.key;
    BackendClient& client = Use(def);
    std::optional<BackendError> error;
    // Counts calls instead of setting a flag, so a callback that runs twice shows up.
    int calls = 0;
    client.FetchRecord<Table>(Table::TABLE_NAME, c.id, [&](const Table&, const BackendError* e) {
      ++calls;
      // Copies the error, so the checks after the wait do not depend on the pointer passed to the
      // callback.
      if (e) error = *e;
    });
    // Waits for any answer, not just an error, so an unexpected success goes on to fail the check
    // on error below.
    StepUntil([&] { return calls > 0; });
    // Two more frames give a second callback the chance to arrive before the count is checked.
    Step(2);
    EXPECT_EQ(calls, 1) << c.what;
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->code, c.code) << c.what;
    EXPECT_EQ(error->message, c.message) << c.what;
  }
}

TEST_F(BackendServerTest, TheProbesUserUpdateIsRefusedWithoutASessionAndLoggedWithTheServersReason) {
  Use(Server());
  MyGameTable& probe = holder->AddComponent<MyGameTable>();
  // Lets the new component run a frame before its update is called.
  Step();
  // Capturing starts before the call, so a line logged straight away is not missed.
  engine::ScopedLogCapture log;
  probe.updateuser();
  // Chinese for "save failed, the reason is:"; the server's message follows it in the logged line.
  const std::string prefix = "保存失败, 失败原因为： ";
  // Searching backwards from position 0 can match only at the start, so this tests whether a line
  // begins with the prefix.
  const auto failed = [&] {
    for (const auto& l : log.lines())
      if (l.text.rfind(prefix, 0) == 0) return true;
    return false;
  };
  StepUntil(failed);
  ASSERT_TRUE(failed());
  // The reason is the server's own message, as a direct update with no session gets it.
  std::optional<BackendError> direct;
  // Sends the same kind of update with an empty session, to learn the server's wording instead of
  // fixing it in the test. The probe's line must then equal the prefix plus that message, exactly
  // once.
  holder->GetComponent<BackendClient>()->UpdateUser("UdQpGGGK", Users{}, "",
                                                    [&](const std::string&, const BackendError* e) {
                                                      if (e) direct = *e;
                                                    });
  StepUntil([&] { return direct.has_value(); });
  ASSERT_TRUE(direct);
  EXPECT_EQ(direct->code, 206);
  EXPECT_EQ(log.Count(prefix + direct->message), 1);
  // The text looked for means "save succeeded"; a refused update must not also report success.
  for (const auto& l : log.lines()) EXPECT_EQ(l.text.find("保存成功"), std::string::npos) << l.text;
}

}  // namespace
