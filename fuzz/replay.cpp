// A replay file: any bytes parse without fault, and a replay that parses writes back (header and
// every op) to bytes that parse to the same.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/replay_file.h"

namespace {
// Compares only the fields that the op's kind carries. Position and dt are compared byte for byte,
// so a NaN matches the same NaN, where == would call them different, and 0.0 does not match -0.0.
bool SameOp(const ReplayOp& a, const ReplayOp& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case ReplayOp::Kind::Input:
      return a.input.kind == b.input.kind && a.input.id == b.input.id && a.input.down == b.input.down &&
             std::memcmp(&a.input.position, &b.input.position, sizeof a.input.position) == 0;
    case ReplayOp::Kind::Frame:
      return std::memcmp(&a.dt, &b.dt, sizeof a.dt) == 0 && a.width == b.width && a.height == b.height;
    case ReplayOp::Kind::Check: return a.check == b.check;
  }
  return false;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  ReplayData parsed;
  std::string error;
  const bool ok = ParseReplay(bytes, parsed, error);
  // Success, an empty error and a complete replay must come together: a refusal without a reason
  // aborts, and so does a success that leaves the replay incomplete.
  if (ok != error.empty() || ok != parsed.complete) std::abort();
  if (!ok) return 0;
  ReplayEncoder encoder(parsed.header);
  std::string again(encoder.Flush());
  for (const ReplayOp& op : parsed.ops) {
    switch (op.kind) {
      case ReplayOp::Kind::Input: encoder.Input(op.input); break;
      case ReplayOp::Kind::Frame: encoder.Frame(op.dt, op.width, op.height); break;
      case ReplayOp::Kind::Check: encoder.Check(op.check); break;
    }
    // Each flushed piece is appended before the next op is encoded, so that the pieces, joined in
    // order with what Finish returns, make one file.
    if (encoder.Full()) again += encoder.Flush();
  }
  again += encoder.Finish();
  ReplayData back;
  if (!ParseReplay(again, back, error) || back.frames != parsed.frames || back.ops.size() != parsed.ops.size())
    std::abort();
  const ReplayHeader &a = parsed.header, &b = back.header;
  if (a.version != b.version || a.seed != b.seed || a.leaders != b.leaders || a.people != b.people ||
      a.matches != b.matches || a.scene != b.scene || a.settingsText != b.settingsText ||
      a.recordsText != b.recordsText || a.prefsText != b.prefsText)
    std::abort();
  // The op counts were found equal above, so one index is in range for both lists.
  for (std::size_t i = 0; i < back.ops.size(); ++i)
    if (!SameOp(parsed.ops[i], back.ops[i])) std::abort();
  return 0;
}
