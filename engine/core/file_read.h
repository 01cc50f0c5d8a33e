// Reading a small file that came from outside (settings, preferences, baked data) without being
// stuck or swamped by it: only a regular file is read (a FIFO, a device or a folder at the path
// is refused at once, never waited on), and never more than a cap.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

enum class FileReadStatus {
  Ok,
  Missing,  // nothing at the path (ENOENT): the only case that means "never written"
  Failed,   // something is there but could not be read: see the reason
};

struct FileReadResult {
  FileReadStatus status = FileReadStatus::Failed;
  /// Why it failed, as a phrase that follows the file's name: "is a directory",
  /// "is larger than 1048576 bytes", "could not be opened (Permission denied)".
  std::string reason;
  bool ok() const { return status == FileReadStatus::Ok; }
};

/// Reads the whole of `path` into `out` when it is a regular file of at most `maxBytes` bytes.
FileReadResult ReadSmallFile(const std::string& path, std::size_t maxBytes, std::string& out);

/// What a file of `mode` (a stat's st_mode) is, when it is not a regular file: "is a FIFO".
std::string NotRegularFileReason(unsigned int mode);

}  // namespace engine
