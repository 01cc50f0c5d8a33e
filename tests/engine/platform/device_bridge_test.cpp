// The device bridge on a desktop: an intent for a named app finds none, a view intent for a web
// address opens the browser, and nothing else is ever handed to it.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/device_bridge.h"
#include "support/test_world.h"

using engine::Activity;
using engine::Intent;
using engine::Uri;

namespace {

// Gives each test a browser command that succeeds without showing anything, so whether an address
// was opened is judged from the returned error and the log.
class DeviceBridge : public TestWorld {
 protected:
  DeviceBridge() {
    engine::Application::SetBrowserCommand("true");  // starts, opens nothing
  }
  // The command is static and would otherwise carry over into later tests.
  ~DeviceBridge() override { engine::Application::SetBrowserCommand("xdg-open"); }
  /// Past the browser's limit of one address a second.
  void NextSecond() { Step(31); }
};

TEST_F(DeviceBridge, UriKeepsItsTextAndSchemeAndTheIntentDescribesItself) {
  const Uri market = Uri::parse("market://details?id=com.example.game");
  EXPECT_EQ(market.getScheme(), "market");
  EXPECT_EQ(market.toString(), "market://details?id=com.example.game");
  // With no colon there is no scheme, and the result is an empty string, not an error.
  EXPECT_EQ(Uri::parse("no scheme").getScheme(), "");
  Intent i;
  // The setters chain, each returning the intent for the next call.
  i.setAction(Intent::ACTION_VIEW).setData(market).setPackage("com.android.vending");
  EXPECT_EQ(
      i.describe(),
      "Intent { act=android.intent.action.VIEW dat=market://details?id=com.example.game pkg=com.android.vending }");
}

TEST_F(DeviceBridge, OnlyAViewOfAWebAddressForAnyAppOpensTheBrowser) {
  struct Case {
    const char* action;
    const char* data;
    const char* package;
    bool opens;
  } cases[] = {
      {Intent::ACTION_VIEW, "https://store.example/store/apps/details?id=a.b", "", true},
      {Intent::ACTION_VIEW, "http://store.example/x", "", true},
      {Intent::ACTION_VIEW, "https://store.example/x", "com.android.vending", false},  // no store app here
      {Intent::ACTION_VIEW, "market://details?id=a.b", "com.android.vending", false},
      {Intent::ACTION_VIEW, "market://details?id=a.b", "", false},
      {Intent::ACTION_VIEW, "file:///etc/passwd", "", false},
      {Intent::ACTION_VIEW, "javascript:alert(1)", "", false},
      {"android.intent.action.SEND", "https://store.example/x", "", false},
  };
  for (const Case& c : cases) {
    // Keeps the limit from being the reason for a refusal; without it the second address would
    // fail for coming too soon after the first.
    NextSecond();
    engine::ScopedLogCapture log;
    Intent i;
    i.setAction(c.action).setData(Uri::parse(c.data));
    // Leaves the package unset for the cases meant for any app, instead of setting an empty one.
    if (*c.package) i.setPackage(c.package);
    // An empty string means the activity started; otherwise the text is the error.
    const std::string error = Activity::currentActivity().startActivity(i);
    EXPECT_EQ(error.empty(), c.opens) << c.data << " " << c.package << ": " << error;
    EXPECT_EQ(log.Count(std::string("opened ") + c.data), c.opens ? 1 : 0) << c.data;
    if (!c.opens) {
      // The error repeats the intent's own description, so it names the action, address and
      // package that found no app.
      EXPECT_EQ(error, "No Activity found to handle " + i.describe());
    }
  }
}

TEST_F(DeviceBridge, TheBrowsersLimitOfOneAddressASecondHoldsForTheBridgeToo) {
  Intent i;
  i.setAction(Intent::ACTION_VIEW).setData(Uri::parse("https://store.example/x"));
  EXPECT_TRUE(Activity::currentActivity().startActivity(i).empty());
  // Begins after the first open, so the single line expected below belongs to the refused second
  // ask.
  engine::ScopedLogCapture log;
  EXPECT_FALSE(Activity::currentActivity().startActivity(i).empty());
  EXPECT_EQ(log.lines().size(), 1u);
  NextSecond();
  EXPECT_TRUE(Activity::currentActivity().startActivity(i).empty());
}

TEST_F(DeviceBridge, ABrowserThatCannotStartIsAFailure) {
  // Replaces the fixture's working command; the launch failure must come back as a non-empty
  // error.
  engine::Application::SetBrowserCommand("/nonexistent/browser");
  Intent i;
  i.setAction(Intent::ACTION_VIEW).setData(Uri::parse("https://store.example/x"));
  EXPECT_FALSE(Activity::currentActivity().startActivity(i).empty());
}

}  // namespace
