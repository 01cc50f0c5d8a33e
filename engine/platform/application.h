// What the game asks of the app around it: where its files are and opening a web page.
#pragma once

#include <cstddef>
#include <string>

namespace engine {

class Application {
 public:
  /// Opens an http or https address in the system browser (xdg-open, started directly, never
  /// through a shell). Anything else is refused with a log line, and so is an address asked for
  /// within kSecondsBetweenOpens (unscaled engine time) of the last one started, whoever asks.
  /// False when refused or when the browser could not be started.
  static bool OpenURL(const std::string& url);
  static constexpr double kSecondsBetweenOpens = 1.0;
  /// Whether OpenURL would accept the address: http or https, no space or control byte, at most
  /// kMaxAddressBytes long.
  static bool IsWebAddress(const std::string& url);
  static constexpr std::size_t kMaxAddressBytes = 8192;
  /// The program OpenURL starts with the address as its only argument ("xdg-open").
  static void SetBrowserCommand(std::string program);

  /// Read-only assets shipped beside the executable: its folder + "/StreamingAssets" (or the
  /// parent folder's, for programs built in a subfolder). THRONG_STREAMING_ASSETS overrides it.
  static std::string streamingAssetsPath();
  /// Where the game keeps its own files: THRONG_DATA_DIR, else $XDG_DATA_HOME/throng, else
  /// $HOME/.local/share/throng. Each must be an absolute path: a relative XDG_DATA_HOME is
  /// ignored (as the XDG base directory rules say), a relative THRONG_DATA_DIR or HOME leaves no
  /// safe place. Empty when there is no safe place, with the reason in `whyNone`. Not created here.
  static std::string persistentDataPath(std::string& whyNone);
  static std::string persistentDataPath();
};

}  // namespace engine
