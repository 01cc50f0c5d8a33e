/*
 * Runs the update dialog, whose content comes either from the public setters or from a record that
 * GetRecoard queries and SetTips applies. Both ways load the picture through LoadImage, a
 * coroutine that polls the download once a frame and counts it in loading_. Button handlers are
 * attached in Start, and OK goes to the ad manager.
 */
#include "game/monetisation/tips_ad.h"

#include <memory>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/services/web_download.h"
#include "game/monetisation/mx_ad_manager.h"

void _TipsAD::Start() {
  // OK leaves the dialog on screen: the player may come back from the store.
  if (btn_OK)
    btn_OK->onClick.AddListener([] {
      if (Mx_ADManager* m = Mx_ADManager::_instance.Get()) m->RotateGooglePlay();
    });
  if (btn_Close) {
    // The handler captures a handle instead of a raw pointer, so a click after the dialog is gone
    // does nothing.
    const engine::Handle<_TipsAD> self(*this);
    btn_Close->onClick.AddListener([self] {
      if (self) engine::Engine::Current().Destroy(self->gameObject());
    });
  }
}

void _TipsAD::SetTitle(const std::string& text) {
  if (title) title->text = text;
}

void _TipsAD::SetImage(const std::string& url) { LoadImage(url); }

void _TipsAD::JumpToGoogleStore(std::function<void()> jump) { action = std::move(jump); }

void _TipsAD::LoadImage(std::string url) {
  // The dialog and address are passed as parameters because a coroutine keeps its parameters in
  // its own frame, while captures would die with this temporary lambda at the end of the
  // statement.
  const int id = StartCoroutine([](_TipsAD* self, std::string address) -> engine::Routine {
    const std::shared_ptr<engine::WebDownload> download = engine::WebDownload::Start(std::move(address));
    while (!download->isDone()) co_await engine::NextFrame{};
    // The count drops before the error check, so a failed download is no longer pending either.
    --self->loading_;
    if (download->error().empty() && self->targetImage) self->targetImage->LoadFromBytes(download->bytes());
  }(this, std::move(url)));
  if (id != 0) ++loading_;
}

void _TipsAD::GetRecoard() {
  engine::BackendClient* client = backendClient.Get();
  if (!client) {
    engine::Log::Info("查询失败, 失败原因为： no backend client");
    return;
  }
  const engine::Handle<_TipsAD> self(*this);
  client->QueryTable<DialogInfo>(DialogInfo::TABLE_NAME, engine::BackendQuery{}.Include("DialogInfoID"),
                                 [self](const std::vector<DialogInfo>& records, const engine::BackendError* error) {
                                   // The answer can arrive after the dialog has been destroyed.
                                   if (!self) return;
                                   if (error) {
                                     engine::Log::Info("查询失败, 失败原因为： " + error->message);
                                     return;
                                   }
                                   if (records.empty()) {
                                     engine::Log::Info("查询失败, 失败原因为： no record");
                                     return;
                                   }
                                   self->SetTips(records.front());
                                 });
}

void _TipsAD::SetTips(const DialogInfo& d) {
  // A record that is switched off hides the panel and leaves the title, the Close button and the
  // picture untouched.
  if (!d.isShow) {
    gameObject().SetActive(false);
    return;
  }
  SetTitle(d.infoTitle);
  gameObject().SetActive(true);
  if (btn_Close) btn_Close->gameObject().SetActive(!d.isForced);
  LoadImage(d.infoUrl);
}
