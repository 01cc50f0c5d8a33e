// The backend probe over the shipped records: a fetch that succeeds quietly, a user update
// that the backend refuses, and the failure logged with its reason.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/monetisation/my_game_table.h"
#include "support/backend_world.h"

namespace {

class MyGameTableTest : public BackendWorld {
 protected:
  MyGameTable& Probe(const engine::BackendDef& def) {
    // The client is put in place first, so the probe finds it when its Start runs.
    Use(def);
    MyGameTable& probe = holder->AddComponent<MyGameTable>();
    Step();  // Start
    return probe;
  }
  // The probe sets the client's log sink, which is static and outlives the fixture, so it is
  // cleared here.
  ~MyGameTableTest() override { engine::BackendClient::SetLogSink(nullptr); }
};

TEST_F(MyGameTableTest, AFetchOfTheShippedRecordLogsNoFailure) {
  MyGameTable& probe = Probe(engine::BackendDef{});
  engine::ScopedLogCapture log;
  probe.getRecoard();
  Step(2);
  // Searches inside each line, because a failure carries its reason after this phrase.
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("查询失败"), std::string::npos) << line.text;
  EXPECT_GE(log.IndexOf("backend: fetch GameBackground/UdQpGGGK"), 0) << "the probe hands the client the engine's log";
}

TEST_F(MyGameTableTest, AFailedFetchIsLoggedWithItsReason) {
  MyGameTable& probe = Probe(Embedded(R"({"GameBackground": []})"));
  engine::ScopedLogCapture log;
  probe.getRecoard();
  Step(2);
  EXPECT_EQ(log.Count("查询失败, 失败原因为： Object not found."), 1);
}

TEST_F(MyGameTableTest, AUserUpdateWithoutASessionIsRefusedAndLogged) {
  MyGameTable& probe = Probe(engine::BackendDef{});
  engine::ScopedLogCapture log;
  probe.updateuser();
  // The backend answers in a later frame, not inside the call, so the log is read only after two
  // steps.
  Step(2);
  EXPECT_EQ(log.Count("保存失败, 失败原因为： Permission denied"), 1);
  for (const auto& line : log.lines()) EXPECT_EQ(line.text.find("保存成功"), std::string::npos) << line.text;
}

}  // namespace
