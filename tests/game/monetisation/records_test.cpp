// The configuration, dialog and user records read from good, incomplete and mistyped answers.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "game/monetisation/dialog_info.h"
#include "game/monetisation/table.h"
#include "game/monetisation/users.h"

using engine::RecordReader;

namespace {

// Has no updatedAt, which the tests below accept without a problem, and carries a nested
// DialogInfoID object that the reading passes over.
constexpr const char* kGoodTable = R"({"objectId":"NZgVXXXa","createdAt":"2026-01-01T00:00:00.000Z",
  "showAD":true,"feedbackProbability":4,"UpdateIsShow":true,"UpdateIsForced":false,
  "UpdateGpID":"com.pub.game","UpdateTitle":"New","UpdateImgUrl":"https://pub.example/u.png",
  "DialogInfoID":{"__type":"Object","className":"DialogInfo","objectId":"uQK34449","gpID":"x"}})";

// Two keys land in fields of another name: showAD in isShowAd and feedbackProbability in number.
// The rest keep their key's name.
TEST(TableRecord, ReadsEveryKeyOfAGoodRecordAndLeavesTheDialogReferenceEmpty) {
  Table t;
  RecordReader r = RecordReader::FromText(kGoodTable);
  t.ReadFields(r);
  EXPECT_EQ(t.objectId, "NZgVXXXa");
  EXPECT_TRUE(t.isShowAd);
  EXPECT_EQ(t.number, 4);
  EXPECT_TRUE(t.UpdateIsShow);
  EXPECT_FALSE(t.UpdateIsForced);
  EXPECT_EQ(t.UpdateGpID, "com.pub.game");
  EXPECT_EQ(t.UpdateTitle, "New");
  EXPECT_EQ(t.UpdateImgUrl, "https://pub.example/u.png");
  // The answer does hold a DialogInfoID object, but the field stays null and, as the key list in
  // the next test shows, the key is not even asked for.
  EXPECT_EQ(t.DialogInfoID, nullptr);
  EXPECT_TRUE(r.problems().empty()) << r.ProblemLine();
}

TEST(TableRecord, ReadsTheBaseFirstThenTheKeysInTheirOrder) {
  Table t;
  RecordReader r = RecordReader::FromText(kGoodTable);
  t.ReadFields(r);
  // Lists the keys asked for, not the keys found: updatedAt is in the list although the text lacks
  // it. A new field in Table has to be added here at its place in the reading order.
  EXPECT_EQ(r.keysRead(),
            (std::vector<std::string>{"objectId", "createdAt", "updatedAt", "showAD", "feedbackProbability",
                                      "UpdateIsShow", "UpdateIsForced", "UpdateGpID", "UpdateTitle", "UpdateImgUrl"}));
}

// A bad value costs only its own field. A flag falls back to false, the odds to no value and a
// text to empty, each with one problem noted, and the keys after it are still read.
TEST(TableRecord, AMissingOrMistypedKeyReadsItsDefaultAndTheRestStill) {
  struct Case {
    const char* what;
    const char* json;
    bool isShowAd;
    // An empty optional means that the odds were missing or mistyped, which keeps that apart from
    // a real number such as 0.
    std::optional<int> number;
    std::string title;
    int problems;
  };
  // There is no conversion between types: "True" and 1 are both refused as flags, and "3" as odds.
  // The empty record gives 8 problems, one for objectId and one for each of the seven
  // configuration keys. The two time stamps may be missing without a problem, as they are in the
  // rows above it.
  const Case cases[] = {
      {"a flag as false", R"({"objectId":"a","showAD":false,"feedbackProbability":2,"UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":"t","UpdateImgUrl":"u"})",
       false, 2, "t", 0},
      {"the flag as the text True", R"({"objectId":"a","showAD":"True","feedbackProbability":2,"UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":"t","UpdateImgUrl":"u"})",
       false, 2, "t", 1},
      {"the flag as 1", R"({"objectId":"a","showAD":1,"feedbackProbability":2,"UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":"t","UpdateImgUrl":"u"})",
       false, 2, "t", 1},
      {"no odds", R"({"objectId":"a","showAD":true,"UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":"t","UpdateImgUrl":"u"})",
       true, std::nullopt, "t", 1},
      {"odds as text", R"({"objectId":"a","showAD":true,"feedbackProbability":"3","UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":"t","UpdateImgUrl":"u"})",
       true, std::nullopt, "t", 1},
      {"a title as a number", R"({"objectId":"a","showAD":true,"feedbackProbability":3,"UpdateIsShow":false,
        "UpdateIsForced":false,"UpdateGpID":"g","UpdateTitle":5,"UpdateImgUrl":"u"})",
       true, 3, "", 1},
      {"an empty record", R"({})", false, std::nullopt, "", 8},
  };
  for (const Case& c : cases) {
    // A fresh record for each case, so a default cannot be confused with a value left from the
    // case before.
    Table t;
    RecordReader r = RecordReader::FromText(c.json);
    t.ReadFields(r);
    EXPECT_EQ(t.isShowAd, c.isShowAd) << c.what;
    EXPECT_EQ(t.number, c.number) << c.what;
    EXPECT_EQ(t.UpdateTitle, c.title) << c.what;
    EXPECT_EQ(static_cast<int>(r.problems().size()), c.problems) << c.what << ": " << r.ProblemLine();
  }
}

TEST(DialogInfoRecord, ReadsItsKeysInOrderAndItsFlagsByTheirTextForm) {
  struct Case {
    const char* json;
    bool isShow, isForced;
    int problems;
  };
  // The last row counts 2 problems, one for isShow holding text and one for isForced being absent.
  // Both flags then read false.
  const Case cases[] = {
      {R"({"objectId":"uQK34449","gpID":"p","infoTitle":"T","infoUrl":"https://u","isShow":true,"isForced":true})",
       true, true, 0},
      {R"({"objectId":"uQK34449","gpID":"p","infoTitle":"T","infoUrl":"https://u","isShow":false,"isForced":false})",
       false, false, 0},
      {R"({"objectId":"uQK34449","gpID":"p","infoTitle":"T","infoUrl":"https://u","isShow":"yes"})", false, false, 2},
  };
  for (const Case& c : cases) {
    DialogInfo d;
    RecordReader r = RecordReader::FromText(c.json);
    d.ReadFields(r);
    EXPECT_EQ(d.gpID, "p") << c.json;
    EXPECT_EQ(d.infoTitle, "T") << c.json;
    EXPECT_EQ(d.infoUrl, "https://u") << c.json;
    EXPECT_EQ(d.isShow, c.isShow) << c.json;
    EXPECT_EQ(d.isForced, c.isForced) << c.json;
    EXPECT_EQ(static_cast<int>(r.problems().size()), c.problems) << c.json;
    // The key list is the same for all three rows, even where isForced is absent, because a
    // missing key is still asked for.
    EXPECT_EQ(r.keysRead(), (std::vector<std::string>{"objectId", "createdAt", "updatedAt", "gpID", "infoTitle",
                                                      "infoUrl", "isShow", "isForced"}));
  }
}

// Unlike the flags of the configuration, this one may be missing without a problem and then has no
// value. A mistyped one also has no value but is counted, so the problem list is what tells the
// two apart.
TEST(UsersRecord, ReadsThePromotionSwitchAsItComesAndAlwaysSendsFalse) {
  struct Case {
    const char* json;
    std::optional<bool> isShowVedio;
    int problems;
  };
  const Case cases[] = {
      {R"({"objectId":"UdQpGGGK","showPromotion":true})", true, 0},
      {R"({"objectId":"UdQpGGGK","showPromotion":false})", false, 0},
      {R"({"objectId":"UdQpGGGK"})", std::nullopt, 0},
      {R"({"objectId":"UdQpGGGK","showPromotion":"True"})", std::nullopt, 1},
  };
  for (const Case& c : cases) {
    Users u;
    RecordReader r = RecordReader::FromText(c.json);
    u.ReadFields(r);
    EXPECT_EQ(u.isShowVedio, c.isShowVedio) << c.json;
    EXPECT_EQ(static_cast<int>(r.problems().size()), c.problems) << c.json;
    EXPECT_EQ(u.user, nullptr);
  }
  // Reading and writing are not symmetric here: true, false and no value all go out as false. A
  // record that was read and is then sent back therefore does not keep its switch.
  for (std::optional<bool> v : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
    Users u;
    u.isShowVedio = v;
    engine::RecordWriter w;
    u.WriteFields(w);
    // The exact text also proves that an empty username is left out instead of being sent as an
    // empty string.
    EXPECT_EQ(w.ToText(), R"({"showPromotion":false})");
    u.username = "ann";
    // A second writer, so that its key list holds only the keys of this call. With a name set,
    // username comes before showPromotion.
    engine::RecordWriter named;
    u.WriteFields(named);
    EXPECT_EQ(named.keys(), (std::vector<std::string>{"username", "showPromotion"}));
  }
}

}  // namespace
