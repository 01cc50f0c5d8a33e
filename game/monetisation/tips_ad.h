// The dialog that invites the player to update the game or install a promoted app: a title, a
// picture downloaded from the backend's address, OK (opens the store through the ad manager) and
// Close (gone for the rest of the scene; the backend withholds it to force an update). The ad
// manager fills and shows it; it can also fetch a dialog record by itself.
#pragma once

#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/handle.h"
#include "engine/services/backend_client.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "game/monetisation/dialog_info.h"

class _TipsAD : public engine::Component {
 public:
  engine::Handle<engine::Button> btn_OK;
  /// Hidden for a forced update.
  engine::Handle<engine::Button> btn_Close;
  /// A picture of the panel that the dialog leaves alone.
  engine::Handle<engine::Image> image;
  engine::Handle<engine::Text> title;
  /// Receives the downloaded picture.
  engine::Handle<engine::RawImage> targetImage;

  void SetTitle(const std::string& text);
  /// Starts downloading the picture at `url`; a failed download leaves the picture as it was.
  void SetImage(const std::string& url);
  /// Keeps the store-jump action the ad manager hands over.
  void JumpToGoogleStore(std::function<void()> jump);
  /// Fetches the dialog record through the backend client the scene set, and applies it.
  void GetRecoard();
  /// Needed by GetRecoard; the scene sets it.
  void SetBackendClient(engine::Handle<engine::BackendClient> client) { backendClient = client; }
  /// Downloads started and not yet answered.
  int loading() const { return loading_; }

 protected:
  void Start() override;

 private:
  void SetTips(const DialogInfo& d);
  void LoadImage(std::string url);
  std::function<void()> action;
  engine::Handle<engine::BackendClient> backendClient;
  int loading_ = 0;
};
