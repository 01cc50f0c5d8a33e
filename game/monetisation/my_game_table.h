// A probe for trying the backend from a scene: fetches a configuration record and updates a
// user, and logs how each went. Its two operations are public for a control of the scene.
#pragma once

#include "engine/core/component.h"
#include "engine/services/backend_client.h"

class MyGameTable : public engine::Component {
 public:
  static constexpr const char* TABLE_NAME = "GameBackground";

  /// Fetches record "UdQpGGGK" as a Table; logs a failure.
  void getRecoard();
  /// Sends a new user record as an update of user "UdQpGGGK"; logs the outcome.
  void updateuser();

 protected:
  void Start() override;

 private:
  engine::BackendClient* backendClient = nullptr;
};
