// Takes a picture of the window on request: screenshot() asks the open window to write its
// next frame to `fileName` as a PNG. Nothing is written without a window or without a name.
#pragma once

#include <string>

#include "engine/core/component.h"

class Kw_TakeScreenShot : public engine::Component {
 public:
  /// Where the picture goes; empty asks for nothing.
  std::string fileName;

  /// True when the window took the request (it writes the file as it shows the frame). False
  /// with a log line when there is no window or no file name.
  bool screenshot();
  /// The screen's size when the component started, "WxH".
  const std::string& screenResolution() const { return resolution; }

 protected:
  void Start() override;

 private:
  std::string resolution;
};
