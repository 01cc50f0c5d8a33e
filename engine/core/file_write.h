// Writing a file by name as the data it holds deserves: never through a symlink planted at the
// name, never waiting on a FIFO or a device, and a whole file atomically (a fresh temporary
// beside it, flushed to disk, renamed into place, the folder synced), so that a crash or a power
// cut leaves either the old file or the new one, never half of one.
#pragma once

#include <string>
#include <string_view>

namespace engine {

struct FileWriteResult {
  bool ok = false;
  /// Why not, as a phrase that follows the file's name: "could not be written (No space left on
  /// device)", "is a directory".
  std::string reason;
};

/// Replaces `path` with `bytes`, whole or not at all, through the temporary TemporaryName(path).
/// A symlink at `path` is replaced, never followed; the folder must exist.
FileWriteResult WriteFileAtomically(const std::string& path, std::string_view bytes);

/// Whether WriteFileAtomically(path) could succeed now: nothing but a file (or a symlink) at the
/// name, and a folder that takes a new file. Nothing is left behind.
FileWriteResult CheckWritable(const std::string& path);

/// The temporary this process writes `path` through: `path` + ".tmp" + its process id.
std::string TemporaryName(const std::string& path);

/// Removes from `folder` the temporaries (names "<name>.tmp<pid>") of writers that died before
/// renaming them, or that are too old to belong to a write under way. Looks at a bounded number
/// of entries, so that a huge folder cannot hold up a start.
void RemoveStaleTemporaries(const std::string& folder);

/// Opens `path` for adding to its end, made when missing and emptied first when `truncate`; only
/// a regular file is kept open (a symlink, a FIFO, a device or a folder is refused at once, never
/// followed or waited on). The descriptor, or -1 with `reason` set.
int OpenAppendFile(const std::string& path, bool truncate, std::string& reason);

/// Writes all of `bytes` to `fd` across short writes and interrupts; false on an error (errno).
bool WriteAllTo(int fd, std::string_view bytes);

}  // namespace engine
