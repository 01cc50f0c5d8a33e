/*
 * Sends two hand-started requests to the backend and reports them in the engine's log. Start must
 * run first: it finds the client on the same object, and without one both operations return
 * silently. The answers capture nothing of the component, so they may arrive after it is gone.
 */
#include "game/monetisation/my_game_table.h"

#include "engine/core/log.h"
#include "game/monetisation/table.h"
#include "game/monetisation/users.h"

void MyGameTable::Start() {
  engine::BackendClient::SetLogSink([](std::string_view line) { engine::Log::Info(line); });
  backendClient = GetComponent<engine::BackendClient>();
}

void MyGameTable::getRecoard() {
  if (!backendClient) return;
  // A record that arrives is dropped; only an error leaves a trace.
  backendClient->FetchRecord<Table>(TABLE_NAME, "UdQpGGGK", [](const Table&, const engine::BackendError* error) {
    if (error) engine::Log::Info("查询失败, 失败原因为： " + error->message);
  });
}

void MyGameTable::updateuser() {
  if (!backendClient) return;
  Users record;
  record.isShowVedio = false;
  backendClient->UpdateUser("UdQpGGGK", record, record.sessionToken,
                            [](const std::string& updatedAt, const engine::BackendError* error) {
                              if (error) engine::Log::Info("保存失败, 失败原因为： " + error->message);
                              else engine::Log::Info("保存成功, @" + updatedAt);
                            });
}
