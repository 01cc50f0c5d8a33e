/*
 * Copies the backend settings into the engine's def field by field; only the exact text "parse"
 * selects the REST backend, and any other spelling falls to the embedded one.
 */
#include "app/backend_setup.h"

engine::BackendDef BackendDefFromSettings(const engine::Settings& s) {
  engine::BackendDef def;
  def.kind = s.backend == "parse" ? engine::BackendDef::Kind::ParseRest : engine::BackendDef::Kind::Embedded;
  def.serverUrl = s.backendServerUrl;
  def.applicationId = s.backendApplicationId;
  def.restKey = s.backendRestKey;
  def.connectTimeoutSeconds = s.backendConnectTimeoutSeconds;
  def.timeoutSeconds = s.backendTimeoutSeconds;
  def.maxAnswerBytes = static_cast<std::size_t>(s.backendMaxAnswerBytes);
  def.recordsFile = s.backendRecordsFile;
  return def;
}
