/*
 * Drives the stored preferences through real files in a temporary data folder: saving and
 * reloading, damaged and newer files, leftover temporary files, and the choice of the folder
 * itself. THRONG_DATA_DIR points the store at that folder, and Reload makes it forget what it
 * holds, as a new run would. The file is read at the first access after Reload, not by Reload
 * itself, so captures created between the two still catch what reading logs. Any change to the
 * environment must therefore come before Reload.
 */
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/application.h"
#include "engine/platform/player_prefs.h"
#include "engine/platform/prefs_file.h"
#include "support/scoped_env.h"
#include "support/test_world.h"

using engine::PlayerPrefs;

namespace {

/// Points the data folder at a fresh temporary directory for each test.
class PlatformPrefs : public ::testing::Test {
 protected:
  // The variable must be in place before Reload, or the store would go on using the folder of the
  // previous test.
  PlatformPrefs() {
    engine::Log::SetStderr(false);
    // The process id and the test's name keep parallel runs and neighbouring tests in separate
    // folders.
    dir = std::filesystem::path(testing::TempDir()) /
          ("prefs_" + std::to_string(::getpid()) + "_" + testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    dataDir_.emplace("THRONG_DATA_DIR", dir.c_str());
    PlayerPrefs::Reload();
  }
  // The order matters: the variable goes back first, then Reload drops this test's values, and
  // only then is the folder deleted.
  ~PlatformPrefs() override {
    dataDir_.reset();
    PlayerPrefs::Reload();
    std::filesystem::remove_all(dir);
    engine::Log::SetStderr(true);
  }
  std::string FileText() const { return FileTextOf(dir / "prefs"); }
  // A missing file gives an empty string, as an unreadable one does.
  static std::string FileTextOf(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::filesystem::path dir;
  // Optional so that it can be set once dir is known and ended in the destructor before the final
  // Reload.
  std::optional<ScopedEnv> dataDir_;
};

TEST_F(PlatformPrefs, ValuesSurviveAReloadFromDisk) {
  EXPECT_FALSE(PlayerPrefs::HasKey("PlayerIndexMat"));
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat"), 0);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 7), 7);
  PlayerPrefs::SetInt("PlayerIndexMat", 9);
  PlayerPrefs::SetInt("save", -1);
  // Nothing calls Save before this, so the values come back only if SetInt wrote them to disk
  // itself.
  PlayerPrefs::Reload();  // as a new run would
  EXPECT_TRUE(PlayerPrefs::HasKey("PlayerIndexMat"));
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 7), 9);
  EXPECT_EQ(PlayerPrefs::GetInt("save"), -1);
  EXPECT_EQ(PlayerPrefs::path(), (dir / "prefs").string());
  PlayerPrefs::DeleteKey("save");
  PlayerPrefs::Reload();
  EXPECT_FALSE(PlayerPrefs::HasKey("save"));
}

/// What a damaged or unreadable file at the preferences' path is made of.
enum class Kind { Text, Directory, Fifo, SymlinkLoop, NoReadPermission, Huge };

// One kind of damage and the outcome expected of it. Keys missing from kept must read as absent.
struct DamageCase {
  const char* what;
  Kind kind;
  std::string text;                 // the file's bytes, for Kind::Text
  std::map<std::string, int> kept;  // what the game reads from it
  bool setAside;                    // moved out of the way (else read as it is, or left alone)
};

// Each bad line is dropped alone and its good neighbours are kept. A last line without a line
// break counts as cut short even if it parses: "save\t1" might have been the start of 12, so it is
// not believed. CRLF ends and trailing spaces are tolerated and leave the file where it is.
std::vector<DamageCase> DamageCases() {
  const std::string head = "throng-prefs 1\n";
  return {
      {"CRLF line ends",
       Kind::Text,
       "throng-prefs 1\r\nPlayerIndexMat\t2\r\nsave\t5\r\n",
       {{"PlayerIndexMat", 2}, {"save", 5}},
       false},
      {"a trailing space",
       Kind::Text,
       head + "PlayerIndexMat\t2 \nsave\t5\n",
       {{"PlayerIndexMat", 2}, {"save", 5}},
       false},
      {"a plus sign", Kind::Text, head + "PlayerIndexMat\t2\nsave\t+5\n", {{"PlayerIndexMat", 2}}, true},
      {"an out-of-range number",
       Kind::Text,
       head + "PlayerIndexMat\t2\nsave\t99999999999999\n",
       {{"PlayerIndexMat", 2}},
       true},
      {"letters after the number", Kind::Text, head + "PlayerIndexMat\t12x\nsave\t5\n", {{"save", 5}}, true},
      {"a line without a tab", Kind::Text, head + "no tab here\nsave\t5\n", {{"save", 5}}, true},
      {"a value cut short", Kind::Text, head + "PlayerIndexMat\t2\nsave\t1", {{"PlayerIndexMat", 2}}, true},
      {"a key cut short", Kind::Text, head + "PlayerIndexMat\t2\nsa", {{"PlayerIndexMat", 2}}, true},
      {"no header", Kind::Text, "garbage\nsave\t5\n", {}, true},
      {"an empty file", Kind::Text, "", {}, true},
      {"a directory", Kind::Directory, "", {}, true},
      {"a FIFO", Kind::Fifo, "", {}, true},
      {"a symbolic link loop", Kind::SymlinkLoop, "", {}, true},
      {"no read permission", Kind::NoReadPermission, head + "save\t5\n", {}, true},
      {"larger than the cap", Kind::Huge, "", {}, true},
  };
}

// Finds the files moved out of the way by the start of their name, whatever follows the dash.
std::vector<std::filesystem::path> SetAside(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().rfind("prefs.damaged-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST_F(PlatformPrefs, ADamagedOrUnreadableFileIsSetAsideWithOneLogLineAndItsGoodLinesAreKept) {
  for (const DamageCase& c : DamageCases()) {
    SCOPED_TRACE(c.what);
    // Clears the previous case's set-aside file, so that the counts below belong to this case.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs";
    std::string original = c.text;
    switch (c.kind) {
      case Kind::Text: std::ofstream(file, std::ios::binary) << c.text; break;
      case Kind::Directory: std::filesystem::create_directory(file); break;
      case Kind::Fifo: ASSERT_EQ(mkfifo(file.c_str(), 0644), 0); break;
      // The link points at its own name, so following it never reaches a file and opening it
      // fails.
      case Kind::SymlinkLoop: std::filesystem::create_symlink("prefs", file); break;
      case Kind::NoReadPermission:
        if (geteuid() == 0) continue;  // root reads anything: the symbolic link loop covers open failures
        std::ofstream(file, std::ios::binary) << c.text;
        std::filesystem::permissions(file, std::filesystem::perms::none);
        break;
      case Kind::Huge:
        // 2 << 20 is 2 MiB of filler behind a valid header, so only the size can be what is wrong.
        original = "throng-prefs 1\n" + std::string(2 << 20, '#') + "\n";
        std::ofstream(file, std::ios::binary) << original;
        break;
    }
    PlayerPrefs::Reload();
    engine::ScopedLogCapture log;
    // The fallback of -7 is no kept value, so a lost key cannot pass as a stored one.
    for (const auto& [key, value] : c.kept) EXPECT_EQ(PlayerPrefs::GetInt(key, -7), value) << key;
    // Also the first access, and so the one that reads the file, in the cases where nothing is
    // kept.
    EXPECT_EQ(PlayerPrefs::HasKey("save"), c.kept.count("save") == 1);
    EXPECT_EQ(PlayerPrefs::HasKey("PlayerIndexMat"), c.kept.count("PlayerIndexMat") == 1);
    const auto aside = SetAside(dir);
    if (!c.setAside) {
      EXPECT_TRUE(log.lines().empty());
      EXPECT_TRUE(aside.empty());
      continue;
    }
    ASSERT_EQ(log.lines().size(), 1u);
    // The "?" stands in when nothing was set aside, so a failure shows a message instead of
    // indexing an empty vector.
    EXPECT_NE(log.lines()[0].text.find("set aside as " + (aside.empty() ? std::string("?") : aside[0].string())),
              std::string::npos)
        << log.lines()[0].text;
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept, under a new name";
    // The other kinds have no contents that could be read back and compared.
    if (c.kind == Kind::Text || c.kind == Kind::Huge) {
      std::ifstream in(aside[0], std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      // Compared as a bool so that a mismatch does not print two megabytes of text.
      EXPECT_TRUE(bytes.str() == original) << "set aside byte for byte";
    }
    // The good lines are on disk at once, so a run that changes nothing still keeps them.
    if (c.kept.empty()) EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(file)));
    else EXPECT_EQ(FileText(), engine::FormatPrefsText(c.kept));
    // A write after the repair must work, keep the rescued lines and leave a file that reads as
    // sound; a second set-aside file would mean the repaired one was taken for damaged.
    PlayerPrefs::SetInt("after", 1);
    PlayerPrefs::Reload();
    EXPECT_EQ(PlayerPrefs::GetInt("after"), 1);
    for (const auto& [key, value] : c.kept) EXPECT_EQ(PlayerPrefs::GetInt(key, -7), value) << key;
    EXPECT_EQ(SetAside(dir).size(), 1u);
  }
}

TEST_F(PlatformPrefs, AFileOfANewerFormatIsNeverReplaced) {
  std::filesystem::create_directories(dir);
  // The second line would be valid in format 1, so reading 4 below shows that the header alone
  // stops the file from being used.
  const std::string newer = "throng-prefs 2\nPlayerIndexMat\t3\nsomething new\tx y z\n";
  std::ofstream(dir / "prefs", std::ios::binary) << newer;
  PlayerPrefs::Reload();
  engine::ScopedLogCapture log;
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat", 4), 4) << "its lines are not guessed at";
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_NE(log.lines()[0].text.find("newer format"), std::string::npos) << log.lines()[0].text;
  // The value changes in memory only; the file on disk must stay as the newer program left it.
  PlayerPrefs::SetInt("PlayerIndexMat", 6);
  EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat"), 6) << "kept for this run";
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_EQ(FileText(), newer);
  EXPECT_TRUE(SetAside(dir).empty());
  // Neither SetInt nor Save adds a line of its own after the first one.
  EXPECT_EQ(log.lines().size(), 1u) << "said once";
}

TEST_F(PlatformPrefs, TemporaryFilesOfInterruptedSavesAreRemovedAtStartUp) {
  std::filesystem::create_directories(dir);
  auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "throng-prefs 1\n"; };
  touch("prefs.tmp999999999");  // its writer is gone
  touch("prefs.tmp1");          // a live process's, just written: maybe a save under way
  touch("prefs.tmp1.old");      // not one of ours
  touch("notes");
  // The parent process is certainly alive, so only the file's age of two hours can mark it as left
  // over.
  const std::string oldLive = "prefs.tmp" + std::to_string(::getppid());
  touch(oldLive);
  std::filesystem::last_write_time(dir / oldLive,
                                   std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  PlayerPrefs::Reload();
  // Called only to trigger the first read, which also clears out the old temporary files.
  PlayerPrefs::GetInt("save");
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs.tmp999999999"));
  EXPECT_FALSE(std::filesystem::exists(dir / oldLive)) << "too old to be a save under way";
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.tmp1"));
  EXPECT_TRUE(std::filesystem::exists(dir / "prefs.tmp1.old"));
  EXPECT_TRUE(std::filesystem::exists(dir / "notes"));
}

TEST_F(PlatformPrefs, WritesReplaceTheFileWholeAndLeaveNoTemporaryFiles) {
  PlayerPrefs::SetInt("a", 1);
  struct stat before {};
  ASSERT_EQ(stat((dir / "prefs").c_str(), &before), 0);
  PlayerPrefs::SetInt("a", 2);
  struct stat after {};
  ASSERT_EQ(stat((dir / "prefs").c_str(), &after), 0);
  // A new inode means a new file took over the name, so a reader sees either the old contents or
  // the new, never half of each.
  EXPECT_NE(before.st_ino, after.st_ino);  // renamed into place, never rewritten in place
  EXPECT_EQ(FileText(), "throng-prefs 1\na\t2\n");
  int files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++files;
  // Only prefs itself is left; the temporary file has become it.
  EXPECT_EQ(files, 1);
}

TEST_F(PlatformPrefs, SettingAnUnchangedValueDoesNotWrite) {
  PlayerPrefs::SetInt("PlayerIndexMat", 5);
  struct stat first {};
  stat((dir / "prefs").c_str(), &first);
  PlayerPrefs::SetInt("PlayerIndexMat", 5);
  struct stat second {};
  stat((dir / "prefs").c_str(), &second);
  // Every write puts a new file in place, so the same inode shows that the second call wrote
  // nothing.
  EXPECT_EQ(first.st_ino, second.st_ino);
}

// A tab parts key from value and a line break ends the entry, so a key holding either could not be
// read back. The empty key is refused as well.
TEST_F(PlatformPrefs, KeysThatCannotBeStoredAreRefused) {
  engine::ScopedLogCapture log;
  PlayerPrefs::SetInt("", 1);
  PlayerPrefs::SetInt("two\tparts", 1);
  PlayerPrefs::SetInt("line\nbreak", 1);
  EXPECT_EQ(log.lines().size(), 3u);
  // With nothing accepted, no file is created either.
  EXPECT_FALSE(std::filesystem::exists(dir / "prefs"));
}

TEST_F(PlatformPrefs, TheDataFolderFollowsTheEnvironmentAndOnlyAbsolutePaths) {
  struct Case {
    const char* what;
    const char* dataDir;
    const char* xdg;
    const char* home;
    std::string expected;  // empty: no safe place
  };
  // The override comes first, then XDG_DATA_HOME, then .local/share under HOME. A relative
  // XDG_DATA_HOME is passed over for HOME, but a relative override ends the search with no folder
  // instead of falling back.
  const Case cases[] = {
      {"the override", dir.c_str(), "/tmp/xdg-here", "/home/p", dir.string()},
      {"XDG_DATA_HOME", nullptr, "/tmp/xdg-here", "/home/p", "/tmp/xdg-here/throng"},
      {"an empty XDG_DATA_HOME", nullptr, "", "/home/p", "/home/p/.local/share/throng"},
      {"a relative XDG_DATA_HOME is ignored", nullptr, "rel/data", "/home/p", "/home/p/.local/share/throng"},
      {"HOME", nullptr, nullptr, "/home/p", "/home/p/.local/share/throng"},
      {"a relative override", "rel/data", "/tmp/xdg-here", "/home/p", ""},
      {"no HOME", nullptr, nullptr, nullptr, ""},
      {"a relative HOME", nullptr, "rel/data", "rel", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A null value leaves the variable unset, which differs from setting it to an empty string.
    ScopedEnv d("THRONG_DATA_DIR", c.dataDir), x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
    std::string why;
    EXPECT_EQ(engine::Application::persistentDataPath(why), c.expected);
    // A reason is given exactly when there is no path.
    EXPECT_EQ(why.empty(), !c.expected.empty()) << why;
  }
}

TEST_F(PlatformPrefs, ADataFolderThatIsAFileIsNoSafePlaceAndNeverHoldsUpTheStart) {
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "file") << "a file where the data folder should be";
  // The first path is itself a file; the second lies beneath one, so it can neither exist nor be
  // created.
  for (const auto& folder : {dir / "file", dir / "file" / "data"}) {
    SCOPED_TRACE(folder);
    // Covers the fixture's own value for one round and puts it back at the end of it.
    ScopedEnv d("THRONG_DATA_DIR", folder.c_str());
    PlayerPrefs::Reload();
    engine::ScopedLogCapture log;
    PlayerPrefs::SetInt("BestScore", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("BestScore"), 12) << "kept for the run";
    EXPECT_FALSE(PlayerPrefs::Save());
    // An empty path tells callers that nothing will be stored.
    EXPECT_EQ(PlayerPrefs::path(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("no safe folder"), std::string::npos) << log.lines()[0].text;
  }
  // The fixture's folder applies again here, so this drops the values that were kept only in
  // memory.
  PlayerPrefs::Reload();
  EXPECT_EQ(FileTextOf(dir / "file"), "a file where the data folder should be");
}

TEST(PlatformPrefsFolder, OnlyAFolderThatCanBeSearchedOrIsYetToBeMadeIsSafe) {
  // Feeds in the error number and mode that stat would give, so no such folders need to exist.
  // ENOENT counts as safe because the folder can still be made, while with no error the mode must
  // be that of a directory.
  const struct {
    int statError;
    unsigned int mode;
    std::string reason;
  } cases[] = {
      {0, S_IFDIR | 0755, ""},
      {ENOENT, 0, ""},
      {ENOTDIR, 0, "has a file where a folder of its path should be"},
      {EACCES, 0, "cannot be searched (Permission denied)"},
      {ELOOP, 0, "cannot be examined (Too many levels of symbolic links)"},
      {0, S_IFREG | 0644, "is not a folder"},
      {0, S_IFIFO | 0644, "is not a folder"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(engine::UnsafeDataFolderReason(c.statError, c.mode), c.reason) << c.statError << " " << c.mode;
}

TEST_F(PlatformPrefs, WithNoSafeFolderPreferencesLastForTheRunAndNothingIsWritten) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::create_directories(dir);
  // If the store fell back to a relative path, its file would appear in this empty folder, where
  // the last check would find it.
  std::filesystem::current_path(dir);
  {
    // All three are unset together; any one of them could otherwise supply a folder.
    ScopedEnv d("THRONG_DATA_DIR", nullptr), x("XDG_DATA_HOME", nullptr), h("HOME", nullptr);
    PlayerPrefs::Reload();
    engine::ScopedLogCapture log;
    PlayerPrefs::SetInt("PlayerIndexMat", 3);
    EXPECT_EQ(PlayerPrefs::GetInt("PlayerIndexMat"), 3);
    EXPECT_FALSE(PlayerPrefs::Save());
    EXPECT_EQ(PlayerPrefs::path(), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find("HOME is not set"), std::string::npos) << log.lines()[0].text;
  }
  // Goes back before the fixture deletes dir, which would otherwise be the current folder.
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(dir)) << "nothing written where the game was started";
  PlayerPrefs::Reload();
}

}  // namespace
