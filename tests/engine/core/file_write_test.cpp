// Writing files by name: whole or not at all, never through a symlink planted at the name or at
// the temporary's, never waiting on a FIFO, and temporaries of dead writers cleared away.
#include "engine/core/file_write.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

class CoreFileWrite : public ::testing::Test {
 protected:
  // The process id in the name keeps test processes that run side by side apart. Clearing the
  // directory first matters because an id can come round again, and Entries() must count from
  // zero.
  CoreFileWrite() {
    dir = fs::path(testing::TempDir()) / ("file_write_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  ~CoreFileWrite() override { fs::remove_all(dir); }
  // Opens by name, so it reads through a symbolic link, and gives "" for a file that cannot be
  // opened. Matching text therefore does not prove that the name is a regular file.
  static std::string Text(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts direct children only. A symbolic link counts as one entry whatever it points to.
  int Entries() const {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
    return n;
  }
  fs::path dir;
};

TEST_F(CoreFileWrite, AWholeFileReplacesTheOldOneAndNoPlantedLinkIsFollowed) {
  const fs::path file = dir / "prefs", target = dir / "target";
  std::ofstream(target) << "the target's own bytes";
  // A link at the temporary's name, and later one at the file's own name.
  fs::create_symlink(target, engine::TemporaryName(file.string()));
  ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "one").ok);
  EXPECT_EQ(Text(file), "one");
  EXPECT_EQ(Text(target), "the target's own bytes");
  // The old file still occupies its inode while its replacement is written beside it, so a renamed
  // replacement must have another number, where a rewrite in place would keep the old one.
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);

  ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "two").ok);
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_NE(before.st_ino, after.st_ino) << "rewritten in place, not renamed into place";
  EXPECT_EQ(Text(file), "two");

  fs::remove(file);
  // Opening this name for writing would reach the target. A rename replaces the link itself, which
  // is why the name must end up a regular file.
  fs::create_symlink(target, file);
  ASSERT_TRUE(engine::WriteFileAtomically(file.string(), "three").ok);
  EXPECT_FALSE(fs::is_symlink(file));
  EXPECT_EQ(Text(file), "three");
  EXPECT_EQ(Text(target), "the target's own bytes");
  // The two are prefs and target. The link planted at the temporary's name must be gone too, or
  // the count would be 3.
  EXPECT_EQ(Entries(), 2) << "a temporary was left behind";
}

TEST_F(CoreFileWrite, AWriteThatCannotBeDoneSaysWhyAndLeavesNothing) {
  fs::create_directory(dir / "folder");
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {dir / "no" / "such" / "file", "could not be written (No such file or directory)"},
      {dir / "folder", "could not be written (Is a directory)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const engine::FileWriteResult r = engine::WriteFileAtomically(c.path.string(), "bytes");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.reason, c.reason);
    // The check made beforehand must refuse the same paths as the write itself, though its wording
    // may differ, as the folder shows below.
    EXPECT_EQ(engine::CheckWritable(c.path.string()).ok, false);
  }
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(Entries(), 1);
  EXPECT_EQ(engine::CheckWritable((dir / "folder").string()).reason, "is a directory");
  EXPECT_TRUE(engine::CheckWritable((dir / "new").string()).ok);
  EXPECT_EQ(Entries(), 1) << "the check left something behind";
}

TEST_F(CoreFileWrite, AnAppendedFileIsOnlyARegularFileOpenedAtOnce) {
  // Each unnamed stream closes at the end of its statement, so the bytes are in the file before
  // anything else opens it.
  std::ofstream(dir / "old") << "kept ";
  std::ofstream(dir / "target") << "the target's own bytes";
  fs::create_symlink(dir / "target", dir / "link");
  ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0644), 0);
  fs::create_directory(dir / "folder");
  // The order of the rows counts: the first leaves "kept line" in old, and the second must cut
  // that away to end with "line" alone.
  const struct {
    const char* name;
    bool truncate;
    std::string reason;  // "" when it opens
    std::string text;    // the file after "line" is appended
  } cases[] = {
      {"old", false, "", "kept line"},
      {"old", true, "", "line"},
      {"new", false, "", "line"},
      {"link", false, "is a symbolic link (not followed)", ""},
      {"fifo", true, "is a FIFO with no reader", ""},
      {"folder", false, "could not be opened (Is a directory)", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts non-empty so that a successful open has to clear it.
    std::string why = "left over";
    const int fd = engine::OpenAppendFile((dir / c.name).string(), c.truncate, why);
    EXPECT_EQ(why, c.reason);
    EXPECT_EQ(fd >= 0, c.reason.empty());
    if (fd >= 0) {
      EXPECT_TRUE(engine::WriteAllTo(fd, "line"));
      close(fd);
    }
    // Refused names are not read back: opening the FIFO for reading with no writer would block the
    // test.
    EXPECT_EQ(c.reason.empty() ? Text(dir / c.name) : "", c.text);
  }
  EXPECT_EQ(Text(dir / "target"), "the target's own bytes");
  std::string why;
  EXPECT_LT(engine::OpenAppendFile("/dev/null", false, why), 0);
  EXPECT_EQ(why, "is a device");
  // With a reader the FIFO opens, and is still no file to keep a log in.
  const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
  // O_NONBLOCK lets the read end open without a writer; a plain open would wait here for good.
  ASSERT_GE(reader, 0);
  EXPECT_LT(engine::OpenAppendFile((dir / "fifo").string(), false, why), 0);
  EXPECT_EQ(why, "is a FIFO");
  close(reader);
}

TEST_F(CoreFileWrite, TemporariesOfWritersThatAreGoneOrLongDoneAreRemoved) {
  auto touch = [&](const std::string& name) { std::ofstream(dir / name) << "x"; };
  // Linux hands out no process id above 4194304, so numbers this large cannot belong to a running
  // process.
  touch("prefs.tmp999999999");           // its writer is gone
  touch("c0ffee.navmesh.tmp999999998");  // likewise
  touch("prefs.tmp1");                   // a live process's: maybe a write under way
  touch("prefs.tmp1.old");               // not one of ours
  touch("notes.tmp");
  // The parent process is still running, so only the file's age, set to two hours, can get it
  // removed.
  const std::string oldLive = "prefs.tmp" + std::to_string(::getppid());
  touch(oldLive);
  fs::last_write_time(dir / oldLive, fs::file_time_type::clock::now() - std::chrono::hours(2));
  std::ofstream(dir / "target") << "the target's own bytes";
  fs::create_symlink(dir / "target", dir / "planted.tmp999999997");
  engine::RemoveStaleTemporaries(dir.string());
  // symlink_status looks at the link itself; following it would make a leftover link with a
  // missing target seem removed.
  for (const char* gone : {"prefs.tmp999999999", "c0ffee.navmesh.tmp999999998", "planted.tmp999999997"})
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / gone))) << gone;
  EXPECT_FALSE(fs::exists(dir / oldLive)) << "too old to be a write under way";
  for (const char* kept : {"prefs.tmp1", "prefs.tmp1.old", "notes.tmp", "target"})
    EXPECT_TRUE(fs::exists(dir / kept)) << kept;
  EXPECT_EQ(Text(dir / "target"), "the target's own bytes");
}

}  // namespace
