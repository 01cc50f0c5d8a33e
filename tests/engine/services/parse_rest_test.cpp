// The Parse REST back end against a small local HTTP server: what it sends, and that every
// kind of failure arrives as exactly one error with a message, never a crash.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "support/backend_world.h"
#include "support/http_fixture.h"

using engine::BackendClient;
using engine::BackendError;

namespace {

// An unusual text, so that the failure test can search error messages and log lines for it without
// chance matches.
constexpr const char* kKey = "rest-key-3f9a";

struct Rec : engine::BackendRecord {
  std::string title;
  void ReadFields(engine::RecordReader& r) override {
    BackendRecord::ReadFields(r);
    title = r.Text("title");
  }
};

// Sets up one path on the local server for each kind of answer, and the tests choose a case by the
// record id or table they ask for. The handlers run on the server's own threads, so the last*
// fields are to be read only after the call's callback has arrived.
class ParseRestTest : public BackendWorld {
 protected:
  ParseRestTest() {
    auto& s = http.server;
    s.Get("/parse/classes/T/ok", [](const httplib::Request& q, httplib::Response& a) {
      // Both headers must match. The refusal carries an error text but no code, which makes the
      // client fall back to the HTTP status, as the wrong-key test expects.
      const bool auth =
          q.get_header_value("X-Parse-Application-Id") == "app" && q.get_header_value("X-Parse-REST-API-Key") == kKey;
      a.set_content(auth ? R"({"objectId":"ok","title":"fine"})" : R"({"error":"unauthorized"})", "application/json");
      if (!auth) a.status = 403;
    });
    s.Get("/parse/classes/T/slow", [this](const httplib::Request&, httplib::Response& a) {
      http.Hold(30);
      a.set_content(R"({"objectId":"slow"})", "application/json");
    });
    s.Get("/parse/classes/T/e500", [](const httplib::Request&, httplib::Response& a) {
      a.status = 500;
      a.set_content("Internal Server Error", "text/plain");
    });
    s.Get("/parse/classes/T/missing", [](const httplib::Request&, httplib::Response& a) {
      a.status = 404;
      a.set_content(R"({"code":101,"error":"Object not found."})", "application/json");
    });
    s.Get("/parse/classes/T/garbage", [](const httplib::Request&, httplib::Response& a) {
      // The length has to be given: the text starts with a zero byte, and without the count of 11
      // the string would end up empty.
      a.set_content(std::string("\x00\xff{not json", 11), "application/json");
    });
    // Within the size cap, but a record whose every copy recurses 100,000 levels deep.
    s.Get("/parse/classes/T/deep", [](const httplib::Request&, httplib::Response& a) {
      // The 200,000 brackets and the few bytes around them stay below the cap of 262,144, so it
      // must be the depth check that refuses this answer, not the size check.
      a.set_content(R"({"objectId":"deep","x":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
                    "application/json");
    });
    s.Get("/parse/classes/T/list",
          [](const httplib::Request&, httplib::Response& a) { a.set_content("[1,2,3]", "application/json"); });
    s.Get("/parse/classes/Q", [](const httplib::Request& q, httplib::Response& a) {
      // The well-formed list is sent only if the query names the column, so a client that dropped
      // the include would get the malformed answer and fail.
      if (q.get_param_value("include") == "Rel")
        a.set_content(R"({"results":[{"objectId":"a","title":"x"},{"objectId":"b","title":"y"}]})", "application/json");
      else a.set_content(R"({"results":{"objectId":"a"}})", "application/json");
    });
    s.Get("/parse/classes/Q2", [](const httplib::Request&, httplib::Response& a) {
      a.set_content(R"({"results":[{"objectId":"a"}, 7]})", "application/json");
    });
    // 100 MB, sized up front or sent in chunks.
    const auto huge = [](std::size_t offset, httplib::DataSink& sink) {
      static const std::string block(64 * 1024, 'x');
      return sink.write(block.data(), block.size());
    };
    s.Get("/parse/classes/T/huge", [huge](const httplib::Request&, httplib::Response& a) {
      // The size is 100 * 1,048,576 = 104,857,600 bytes, or 1,600 blocks exactly. It is announced
      // in the header, so a client could refuse before it reads the body.
      a.set_content_provider(
          100u << 20, "application/json",
          [huge](std::size_t offset, std::size_t, httplib::DataSink& sink) { return huge(offset, sink); });
    });
    s.Get("/parse/classes/T/hugechunks", [huge](const httplib::Request&, httplib::Response& a) {
      // No length is announced here, so the client can learn the size only by counting what
      // arrives. The counter lives in the lambda, which is why it is mutable, and it stops a
      // client that keeps reading at 100 MB.
      a.set_chunked_content_provider(
          "application/json", [huge, sent = std::size_t{0}](std::size_t offset, httplib::DataSink& sink) mutable {
            sent += 64 * 1024;
            return sent <= (100u << 20) && huge(offset, sink);
          });
    });
    s.Put("/parse/users/u2", [](const httplib::Request&, httplib::Response& a) {
      a.set_content(R"({"updatedAt":5})", "application/json");
    });
    s.Put("/parse/users/u1", [this](const httplib::Request& q, httplib::Response& a) {
      lastBody = q.body;
      lastToken = q.get_header_value("X-Parse-Session-Token");
      lastType = q.get_header_value("Content-Type");
      // A header that was not sent reads as empty text, so this branch stands for an update
      // without a session token.
      if (lastToken.empty()) {
        a.status = 400;
        a.set_content(R"({"code":206,"error":"Permission denied"})", "application/json");
      } else {
        a.set_content(R"({"updatedAt":"2026-01-02T03:04:05.006Z"})", "application/json");
      }
    });
  }

  // The module goes first, so that its open connections close before the server stops.
  ~ParseRestTest() override {
    // Members of this class are destroyed before those of the base, so without these lines the
    // server would go while the back end still existed. The check is needed because a test may
    // already have removed the module itself.
    if (backend) engine.RemoveModule(*backend);
    backend.reset();
  }

  engine::BackendDef Def(const std::string& server) {
    engine::BackendDef def;
    def.kind = engine::BackendDef::Kind::ParseRest;
    def.serverUrl = server;
    def.applicationId = "app";
    def.restKey = kKey;
    def.connectTimeoutSeconds = 2;
    def.timeoutSeconds = 10;  // the late server's case sets its own
    // This is 262,144 bytes, the number that the size errors below must quote.
    def.maxAnswerBytes = 256 * 1024;
    return def;
  }

  HttpFixture http;
  std::string lastBody, lastToken, lastType;
};

TEST_F(ParseRestTest, AFetchSendsTheCredentialsAndReadsTheRecord) {
  // The address ends in a slash here and in the other tests does not. Both have to lead to the
  // same path on the server.
  BackendClient& client = Use(Def(http.url() + "/parse/"));
  int calls = 0;
  Rec got;
  client.FetchRecord<Rec>("T", "ok", [&](const Rec& r, const BackendError* e) {
    ++calls;
    got = r;
    // The message after << is evaluated only if the check fails, so the null pointer of a
    // successful call is not followed.
    EXPECT_EQ(e, nullptr) << e->message;
  });
  EXPECT_EQ(calls, 0);
  // The answer comes over a real connection and takes an unknown number of frames, so the test
  // steps until it arrives. The three extra frames then catch a second callback.
  StepUntil([&] { return calls > 0; });
  Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(got.title, "fine");
}

TEST_F(ParseRestTest, EveryFailureArrivesAsOneErrorWithAMessage) {
  struct Case {
    const char* what;
    std::string server;  // "" for the fixture
    const char* id;
    int code;
    // Some of these leave off the first letter, as in "onnect" and "imed out", so that they match
    // whether or not the message starts with a capital.
    const char* inMessage;
  };
  const std::string down = "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/parse";
  // The expected code shows where each error comes from. A plain 500 keeps its HTTP status, a 404
  // with Parse's own body gives the 101 from that body, and an answer that arrives but cannot be
  // used gives kInvalidAnswer. An answer over the cap counts as a failed connection, since the
  // transfer is broken off.
  const Case cases[] = {
      {"server down", down, "ok", BackendError::kConnectionFailed, "onnect"},
      {"answers after 30 s", "", "slow", BackendError::kConnectionFailed, "imed out"},
      {"HTTP 500", "", "e500", 500, "HTTP 500"},
      {"Parse's error", "", "missing", 101, "Object not found."},
      {"garbage", "", "garbage", BackendError::kInvalidAnswer, "not JSON"},
      {"a list, not a record", "", "list", BackendError::kInvalidAnswer, "not a record"},
      {"nested 100,000 deep", "", "deep", BackendError::kInvalidAnswer, "nests deeper than 64 levels"},
      {"100 MB with its length", "", "huge", BackendError::kConnectionFailed, "larger than 262144 bytes"},
      {"100 MB in chunks", "", "hugechunks", BackendError::kConnectionFailed, "larger than 262144 bytes"},
      {"not a web address", "file:///etc", "ok", BackendError::kConnectionFailed, "not an http or https address"},
      {"no address", "ftp://127.0.0.1/parse", "ok", BackendError::kConnectionFailed, "not an http or https address"},
  };
  for (const Case& c : cases) {
    engine::BackendDef def = Def(c.server.empty() ? http.url() + "/parse" : c.server);
    if (std::string_view(c.id) == "slow") def.timeoutSeconds = 1.0;  // far below the server's 30 s
    BackendClient& client = Use(def);
    std::vector<std::string> sink;
    BackendClient::SetLogSink([&](std::string_view l) { sink.emplace_back(l); });
    int calls = 0;
    std::optional<BackendError> error;
    client.FetchRecord<Rec>("T", c.id, [&](const Rec&, const BackendError* e) {
      ++calls;
      if (e) error = *e;
    });
    // Holds even for an address that is refused without any traffic: that error, too, waits for a
    // later frame instead of running inside the call.
    EXPECT_EQ(calls, 0) << c.what;
    StepUntil([&] { return calls > 0; });
    Step(3);
    BackendClient::SetLogSink(nullptr);
    EXPECT_EQ(calls, 1) << c.what;
    ASSERT_TRUE(error) << c.what;
    EXPECT_EQ(error->code, c.code) << c.what << ": " << error->message;
    EXPECT_NE(error->message.find(c.inMessage), std::string::npos) << c.what << ": " << error->message;
    // The REST key goes out with the requests, so it must not turn up in an error message or in
    // any line given to the sink.
    EXPECT_EQ(error->message.find(kKey), std::string::npos) << c.what;
    for (const std::string& line : sink) EXPECT_EQ(line.find(kKey), std::string::npos) << line;
    EXPECT_EQ(backend->pending(), 0) << c.what;
  }
}

TEST_F(ParseRestTest, AWrongKeyIsRefusedWithTheServersMessage) {
  engine::BackendDef def = Def(http.url() + "/parse");
  def.restKey = "wrong";
  BackendClient& client = Use(def);
  std::optional<BackendError> error;
  client.FetchRecord<Rec>("T", "ok", [&](const Rec&, const BackendError* e) {
    if (e) error = *e;
  });
  StepUntil([&] { return error.has_value(); });
  ASSERT_TRUE(error);
  // The body names no code, so the HTTP status serves as the code while the message is still taken
  // from the body.
  EXPECT_EQ(error->code, 403);
  EXPECT_EQ(error->message, "unauthorized");
}

TEST_F(ParseRestTest, AQueryAsksForTheRelatedColumnAndRejectsMistypedResults) {
  BackendClient& client = Use(Def(http.url() + "/parse"));
  struct Case {
    const char* table;
    const char* include;
    std::vector<std::string> titles;
    bool fails;
  };
  // In Q2 the first row is a proper record and only the second is not, yet no titles are expected:
  // one bad row fails the whole query, and no partial list is handed over.
  const Case cases[] = {
      {"Q", "Rel", {"x", "y"}, false},
      {"Q", "", {}, true},   // results that are no list
      {"Q2", "", {}, true},  // a row that is no record
  };
  for (const Case& c : cases) {
    std::vector<std::string> titles;
    int calls = 0;
    bool failed = false;
    client.QueryTable<Rec>(c.table, engine::BackendQuery{}.Include(c.include),
                           [&](const std::vector<Rec>& rows, const BackendError* e) {
                             ++calls;
                             failed = e != nullptr;
                             for (const Rec& r : rows) titles.push_back(r.title);
                           });
    StepUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(failed, c.fails) << c.table << " " << c.include;
    EXPECT_EQ(titles, c.titles);
  }
}

TEST_F(ParseRestTest, AUserUpdateSendsTheWritersJsonAndTheSessionTokenWhenThereIsOne) {
  BackendClient& client = Use(Def(http.url() + "/parse"));
  struct Named : engine::BackendUser {
    void WriteFields(engine::RecordWriter& w) const override {
      BackendUser::WriteFields(w);
      w.Boolean("showPromotion", false);
    }
  } user;
  user.username = "ann";
  // The same user is sent with a token and without one. The body must be identical in both rounds,
  // with the base class's username first; only the header and the server's verdict differ.
  for (const char* token : {"r:tok", ""}) {
    std::string at;
    std::optional<BackendError> error;
    int calls = 0;
    client.UpdateUser("u1", user, token, [&](const std::string& updatedAt, const BackendError* e) {
      ++calls;
      at = updatedAt;
      if (e) error = *e;
    });
    StepUntil([&] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(lastBody, R"({"username":"ann","showPromotion":false})");
    EXPECT_EQ(lastType, "application/json");
    EXPECT_EQ(lastToken, token);
    if (*token) {
      EXPECT_FALSE(error);
      EXPECT_EQ(at, "2026-01-02T03:04:05.006Z");
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->code, 206);
      EXPECT_EQ(error->message, "Permission denied");
    }
  }
}

TEST_F(ParseRestTest, AnUpdateAnsweredWithoutItsTimeIsAnError) {
  BackendClient& client = Use(Def(http.url() + "/parse"));
  std::optional<BackendError> error;
  int calls = 0;
  // The server answers this user with status 200 but with the number 5 as the time. Success would
  // leave the caller without a usable time, so the client must report an invalid answer.
  client.UpdateUser("u2", engine::BackendUser{}, "r:tok", [&](const std::string&, const BackendError* e) {
    ++calls;
    if (e) error = *e;
  });
  StepUntil([&] { return calls > 0; });
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code, BackendError::kInvalidAnswer);
}

TEST_F(ParseRestTest, AServerWhoseCertificateCannotBeVerifiedIsRefused) {
  // A self-signed certificate for 127.0.0.1: the transfer must fail, never read the record.
  const std::string dir = testing::TempDir();
  const std::string cert = dir + "/throng_tls_cert.pem", key = dir + "/throng_tls_key.pem";
  const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout " + key +
                           " -out " + cert + " >/dev/null 2>&1";
  // The test needs the openssl command line tool; its output is discarded, so this check is what
  // tells that it is not there or failed.
  ASSERT_EQ(std::system(make.c_str()), 0) << "openssl could not make a test certificate";
  httplib::SSLServer tls(cert.c_str(), key.c_str());
  ASSERT_TRUE(tls.is_valid());
  tls.Get("/parse/classes/T/ok", [](const httplib::Request&, httplib::Response& a) {
    a.set_content(R"({"objectId":"ok","title":"fine"})", "application/json");
  });
  // Binding first, on this thread, gives the port number before anything serves. Listening blocks
  // until the server is stopped, so it gets a thread of its own.
  const int port = tls.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { tls.listen_after_bind(); });
  while (!tls.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  BackendClient& client = Use(Def("https://127.0.0.1:" + std::to_string(port) + "/parse"));
  std::optional<BackendError> error;
  int calls = 0;
  client.FetchRecord<Rec>("T", "ok", [&](const Rec&, const BackendError* e) {
    ++calls;
    if (e) error = *e;
  });
  StepUntil([&] { return calls > 0; });
  // The back end goes before the server stops, so that its connections are closed by then. The
  // fixture's destructor will find the pointer empty and skip this step.
  engine.RemoveModule(*backend);
  backend.reset();
  tls.stop();
  serving.join();
  // The checks wait until the thread has been joined. A failing ASSERT returns from the test at
  // once, and destroying a thread that is still joinable would end the whole program.
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(error);
  // Asking for the word "certificate" keeps the test from passing on some other connection
  // failure.
  EXPECT_NE(error->message.find("certificate"), std::string::npos) << error->message;
}

TEST_F(ParseRestTest, ACallOfADestroyedClientIsCancelled) {
  BackendClient& client = Use(Def(http.url() + "/parse"));
  int calls = 0;
  client.FetchRecord<Rec>("T", "slow", [&](const Rec&, const BackendError*) { ++calls; });
  // One frame lets the fetch get under way. The server holds its answer for 30 seconds and the
  // client's timeout is 10, so the call is still open when the holder is destroyed, and the count
  // can reach 0 within two frames only if the call is dropped.
  Step();
  engine::Destroy(*holder);
  Step(2);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(backend->pending(), 0);
}

}  // namespace
