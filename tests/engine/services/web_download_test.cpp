// Web downloads against a local HTTP server: a picture reaches an image, and every failure
// leaves the image's picture as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/services/curl_library.h"
#include "engine/services/web_download.h"
#include "engine/ui/raw_image.h"
#include "support/http_fixture.h"
#include "support/png.h"
#include "support/test_world.h"

using engine::WebDownload;

namespace {

// Runs each download against a local server whose routes are registered before a test body starts.
// Routes that capture this use the http member, which outlives them as part of the same fixture.
class WebDownloadTest : public TestWorld {
 protected:
  WebDownloadTest() {
    engine.AddModule(web);
    auto& s = http.server;
    s.Get("/pic.png", [](const httplib::Request&, httplib::Response& a) { a.set_content(Png(3, 2), "image/png"); });
    s.Get("/feed.xml", [](const httplib::Request&, httplib::Response& a) { a.set_content("<GameData/>", "text/xml"); });
    s.Get("/junk.png",
          [](const httplib::Request&, httplib::Response& a) { a.set_content("not a picture", "image/png"); });
    s.Get("/e500", [](const httplib::Request&, httplib::Response& a) {
      a.status = 500;
      a.set_content("oops", "text/plain");
    });
    // The wait is far longer than the 1 s limit the failure test sets for this address, so that
    // download ends by its time limit and not by an answer.
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& a) {
      http.Hold(30);
      a.set_content(Png(1, 1), "image/png");
    });
    s.Get("/huge", [](const httplib::Request&, httplib::Response& a) {
      // A chunked answer announces no length up front, so its size shows only as the bytes arrive.
      // Each call sends one 64 KiB block; sent reaches 100 MiB at block 1600, and the next call
      // returns false, which ends the body.
      a.set_chunked_content_provider("image/png",
                                     [sent = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
                                       static const std::string block(64 * 1024, 'x');
                                       sent += block.size();
                                       return sent <= (100u << 20) && sink.write(block.data(), block.size());
                                     });
    });
    s.Get("/away", [this](const httplib::Request&, httplib::Response& a) { a.set_redirect("file:///etc/passwd"); });
  }
  // The module is a member of this class while the engine belongs to the base, so web is destroyed
  // first. Removing it here keeps the engine from holding a module that is gone.
  ~WebDownloadTest() override { engine.RemoveModule(web); }

  // Steps the engine until the download ends or 20 s have passed. Running out of time is not
  // reported here, so callers check isDone() themselves afterwards.
  void Await(const std::shared_ptr<WebDownload>& d) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!d->isDone() && std::chrono::steady_clock::now() < end) {
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  // The server goes last, so that the module's open connections close before it stops.
  HttpFixture http;
  engine::WebModule web;
};

TEST_F(WebDownloadTest, APictureArrivesAcrossFramesAndReplacesTheImagesPicture) {
  auto d = WebDownload::Start(http.url() + "/pic.png");
  EXPECT_FALSE(d->isDone()) << "done inside the call";
  Await(d);
  ASSERT_TRUE(d->isDone());
  EXPECT_EQ(d->error(), "");
  engine::RawImage image;
  ASSERT_TRUE(image.LoadFromBytes(d->bytes()));
  ASSERT_TRUE(image.texture);
  EXPECT_EQ(image.texture->width(), 3);
  EXPECT_EQ(image.texture->height(), 2);

  auto feed = WebDownload::Start(http.url() + "/feed.xml");
  Await(feed);
  EXPECT_EQ(feed->text(), "<GameData/>");
}

TEST_F(WebDownloadTest, EveryFailureEndsTheDownloadWithAnErrorAndLeavesThePicture) {
  struct Case {
    const char* what;
    std::string url;
    const char* inError;  // "" when the download succeeds but holds no picture
  };
  // Texts such as "onnect" and "imed out" lack their first letter, so they match whether or not
  // the message capitalises the word.
  const Case cases[] = {
      {"server down", "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/pic.png", "onnect"},
      {"answers after 30 s", http.url() + "/slow", "imed out"},
      {"HTTP 500", http.url() + "/e500", "500"},
      {"100 MB", http.url() + "/huge", "larger than 65536 bytes"},
      {"a redirect to a file", http.url() + "/away", "no answer from"},
      {"not a web address", "file:///etc/passwd", "not an http or https address"},
      {"no picture in the body", http.url() + "/junk.png", ""},
  };
  for (const Case& c : cases) {
    engine::WebDownloadDef def;
    def.timeoutSeconds = c.url.ends_with("/slow") ? 1.0 : 10.0;  // far below the late server's 30 s
    // This is 65536 bytes, the number the "100 MB" case looks for in its message. It equals one
    // block of the /huge body, so the second block is what exceeds it.
    def.maxBytes = 64 * 1024;
    engine::RawImage image;
    image.texture = engine::Texture::Solid(5, 5, 0xff0000ffu);
    // The address identifies the picture: a load that replaced the texture, even with an equal
    // one, would show up in the comparison below.
    const engine::Texture* before = image.texture.get();
    engine::ScopedLogCapture log;
    auto d = WebDownload::Start(c.url, def);
    Await(d);
    ASSERT_TRUE(d->isDone()) << c.what;
    if (*c.inError) {
      EXPECT_NE(d->error().find(c.inError), std::string::npos) << c.what << ": " << d->error();
      EXPECT_TRUE(d->bytes().empty()) << c.what;
    } else {
      EXPECT_EQ(d->error(), "") << c.what;
    }
    // Only the junk body gets here: its transfer succeeds, and it is the decoding that must refuse
    // the bytes and keep the old texture.
    if (d->error().empty()) {
      EXPECT_FALSE(image.LoadFromBytes(d->bytes())) << c.what;
    }
    EXPECT_EQ(image.texture.get(), before) << c.what;
    EXPECT_EQ(web.running(), 0) << c.what;
  }
}

TEST_F(WebDownloadTest, AnAbortedDownloadEndsAtOnce) {
  auto d = WebDownload::Start(http.url() + "/slow");
  Step();
  d->Abort();
  // No frame runs between Abort() and these checks, so the abort itself has to finish the download
  // and take it off the module's count, while the server is still holding its answer.
  EXPECT_TRUE(d->isDone());
  EXPECT_EQ(d->error(), "aborted");
  EXPECT_EQ(web.running(), 0);
  // Further frames run after the abort, so the module also has to cope with stepping once the
  // transfer is gone.
  Step(2);
}

}  // namespace

namespace {

// The network library is opened at the first transfer: when it is missing the transfer fails
// with the reason, and the library of the build opens with every function it needs bound.
TEST(CurlLibraryTest, AMissingLibraryIsAReasonAndTheBuildsOneOpensWhole) {
  engine::CurlLibrary missing;
  std::string why;
  EXPECT_FALSE(engine::CurlLibrary::Open("libno-such-network-library.so.9", missing, why));
  EXPECT_NE(why.find("the network library could not be opened"), std::string::npos) << why;
  // A failed open leaves the function pointers null, so a caller can't mistake the table for a
  // usable one.
  EXPECT_EQ(missing.easy_init, nullptr);

  const engine::CurlLibrary* curl = engine::CurlLibrary::Get(why);
  ASSERT_NE(curl, nullptr) << why;
  CURL* easy = curl->easy_init();
  ASSERT_NE(easy, nullptr);
  // Calling through the table shows that the pointers lead to working functions, beyond merely
  // being set.
  EXPECT_STREQ(curl->easy_strerror(CURLE_OK), "No error");
  curl->easy_cleanup(easy);
}

}  // namespace
