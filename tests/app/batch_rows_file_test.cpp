// A slice's rows file reads back as it was written, and a file cut short at any byte, or damaged
// in a way a merge would carry into the table, is refused with what is wrong with it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/batch_rows_file.h"

namespace {

// Builds one slice of a sweep, turns it into text with RowsFileText, and checks that the parser
// takes that text whole and refuses damaged copies with a fitting message. Played derives a row's
// figures from its seed and combination, so a row in the wrong place shows. The text is a header
// line, the rows of one combination after another in seed order, and an end line with the row
// count. The damage cases search for exact text, so changing a figure in Played or SweepSlice can
// leave them nothing to replace.
BatchRow Played(std::uint64_t seed, int combination) {
  BatchRow r;
  r.seed = seed;
  r.end = seed % 2 ? "time-out" : "killed";
  // Seed 12 gives 20.5 + 12 / 3 = 24.5, the text a damage case looks for. Seeds 13 and 14 add
  // thirds, which a float has to round, so the digits written must be enough to print the same
  // again.
  r.seconds = 20.5f + static_cast<float>(seed) / 3;
  r.playerRank = 1 + static_cast<int>(seed % 3);
  r.leadChanges = combination;
  r.groups = {{"You", static_cast<int>(seed), 1, seed % 2 == 0}, {"Moss", 4, 0, false}, {"Bl\"aze, x", 9, 2, true}};
  return r;
}

/// Slice 2 of 3 of a sweep of two combinations over seeds 10 to 17 (its seeds 12 to 14), one of
/// them a failed row.
RowsFile SweepSlice() {
  RowsFile f;
  f.batch.firstSeed = 10;
  f.batch.matches = 8;
  f.batch.player = "autopilot";
  f.batch.leaders = 3;
  f.batch.people = 30;
  f.batch.fps = 10;
  f.batch.windowWidth = 720;
  f.batch.windowHeight = 1280;
  // Two values times one value make the two combinations. The message is itself JSON text, so its
  // quotes have to be escaped within the header.
  f.batch.sweep = {{"adFillRate", {"0", "1"}}, {"adFailureMessage", {"\"No fill\""}}};
  f.batch.settings = TextChecksum("{}");
  f.slice = {2, 3};
  // rows[c][i] is the row of combination c and seed 12 + i, which puts the failed row at
  // rows[1][1].
  f.rows.resize(2);
  for (int c = 0; c < 2; ++c)
    for (std::uint64_t seed = 12; seed <= 14; ++seed)
      f.rows[static_cast<std::size_t>(c)].push_back(
          c == 1 && seed == 13 ? BatchRow::Failed(seed, "crashed", "signal 11") : Played(seed, c));
  return f;
}

/// `text` with the first `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const auto at = text.find(from);
  // Without a match the case would run on undamaged text, so that is reported here; the next line
  // then skips replace(), which throws at npos.
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(BatchRowsFile, ReadsBackAsWritten) {
  const RowsFile f = SweepSlice();
  const std::string text = RowsFileText(f);
  std::string error;
  const auto back = ParseRowsFile(text, error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(RowsFileText(*back), text);
  EXPECT_EQ(back->batch.Difference(f.batch), "");
  EXPECT_EQ(back->slice.index, 2);
  EXPECT_EQ(back->slice.count, 3);
  ASSERT_EQ(back->rows.size(), 2u);
  for (std::size_t c = 0; c < 2; ++c) {
    ASSERT_EQ(back->rows[c].size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back->rows[c][i].Json(), f.rows[c][i].Json());
  }
  EXPECT_FALSE(back->rows[1][1].ok());
}

TEST(BatchRowsFile, AFileCutShortAnywhereIsRefused) {
  const std::string text = RowsFileText(SweepSlice());
  // Stops one byte short of the whole text, so the loss of the last byte alone must be noticed
  // too.
  for (std::size_t size = 0; size < text.size(); ++size) {
    std::string error;
    ASSERT_FALSE(ParseRowsFile(text.substr(0, size), error)) << "accepted when cut to " << size << " bytes";
    const char* expected = size == 0 ? "empty" : "cut short";
    ASSERT_NE(error.find(expected), std::string::npos) << size << " bytes: " << error;
  }
}

TEST(BatchRowsFile, DamageIsRefusedWithWhatIsWrong) {
  const std::string text = RowsFileText(SweepSlice());
  // The length runs from the first line break to the second, which takes in the row's own line
  // break, so removing firstRow leaves no blank line behind.
  const std::string firstRow = text.substr(text.find('\n') + 1, text.find('\n', text.find('\n') + 1) - text.find('\n'));
  std::string thousandAndOne;
  for (int i = 0; i < 1001; ++i) thousandAndOne += (i ? ",\"" : "\"") + std::to_string(i) + "\"";
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  };
  // Replaced changes the first match only, so the damaged rows are those of combination 0. Slice 2
  // of 9 is refused because there are 8 matches; 4000000000 is past a 32-bit int and 1e300 past a
  // float. The case with raw bytes passes its length, since a plain C string would end at the
  // leading zero byte.
  const Case cases[] = {
      {"not rows at all", "hello\n", "not a batch's rows"},
      {"bytes that are no text", std::string("\x00\xff{\n", 4), "not a batch's rows"},
      {"another version", Replaced(text, "\"throngBatchRows\":1", "\"throngBatchRows\":2"), "another version"},
      {"a slice past its count", Replaced(text, "\"slice\":[2,3]", "\"slice\":[4,3]"), "damaged header"},
      {"more slices than matches", Replaced(text, "\"slice\":[2,3]", "\"slice\":[2,9]"), "damaged header"},
      {"a negative seed", Replaced(text, "\"firstSeed\":10", "\"firstSeed\":-10"), "damaged header"},
      {"a sweep too large", Replaced(text, "\"values\":[\"0\",\"1\"]", "\"values\":[" + thousandAndOne + "]"),
       "damaged header"},
      {"a row of another seed", Replaced(text, "\"seed\":13", "\"seed\":31"), "holds seed 31 of combination 0"},
      {"a row of another combination", Replaced(text, "{\"combination\":0", "{\"combination\":1"),
       "holds seed 12 of combination 1"},
      {"a row left out", Replaced(text, firstRow, ""), "holds seed 13"},
      {"the end line early", Replaced(text, firstRow, "{\"endOfRows\":6}\n"), "ends after 0 of its 6 rows"},
      {"a wrong count at the end", Replaced(text, "{\"endOfRows\":6}", "{\"endOfRows\":7}"), "not the end line"},
      {"more after the end", text + firstRow, "goes on after its end line"},
      {"a rank past any roster", Replaced(text, "\"playerRank\":1", "\"playerRank\":101"), "is not a row"},
      {"a count no match gives", Replaced(text, "\"leadChanges\":0", "\"leadChanges\":4000000000"), "is not a row"},
      {"a length no match lasts", Replaced(text, "\"seconds\":24.5", "\"seconds\":1e300"), "is not a row"},
      {"a negative size", Replaced(text, "\"size\":4", "\"size\":-4"), "is not a row"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    EXPECT_FALSE(ParseRowsFile(c.text, error));
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
}

TEST(BatchRowsFile, AFileThatCannotBeReadIsNamed) {
  const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) / "rows-file-test";
  std::filesystem::create_directories(dir);
  std::string error;
  EXPECT_FALSE(ReadRowsFile((dir / "none").string(), error));
  EXPECT_EQ(error, (dir / "none").string() + " is missing");
  EXPECT_FALSE(ReadRowsFile(dir.string(), error));
  // Only the start of the message is compared: rfind from position 0 finds the path there or not
  // at all.
  EXPECT_EQ(error.rfind(dir.string(), 0), 0u) << error;
  const std::string text = RowsFileText(SweepSlice());
  // Keeps the header, its line break and 49 bytes of the first row, so no row is whole. The
  // unnamed stream closes at the end of the statement, before the file is read.
  std::ofstream(dir / "cut") << text.substr(0, text.find('\n') + 50);
  EXPECT_FALSE(ReadRowsFile((dir / "cut").string(), error));
  EXPECT_EQ(error, (dir / "cut").string() + " is cut short after 0 of 6 rows");
  std::filesystem::remove_all(dir);
}

}  // namespace
