/*
 * Encodes a run's frames and input into a compact byte stream and decodes it back with strict
 * checks. The encoder gathers ops in a chunk, wraps each closed chunk in a tag, length and CRC-32,
 * and keeps a running checksum of the bytes handed out for the end mark. The parser walks the same
 * layout in the same order: magic, version, header, chunks, end. Both sides carry the last frame's
 * duration and screen from chunk to chunk, since ops leave out what did not change, so a chunk
 * cannot be decoded alone. A change to one side needs the same change to the other.
 */
#include "app/replay_file.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

constexpr char kMagic[8] = {'T', 'H', 'R', 'O', 'N', 'G', 'R', 'P'};
// Raise this with any change to the layout or the op codes: ParseReplay refuses a file of another
// number before it reads further.
constexpr std::uint32_t kFormatVersion = 1;
constexpr char kChunkTag = 'C';
constexpr char kEndTag = 'E';
// The longest header: the settings, records and preferences are small files.
constexpr std::uint32_t kMaxHeaderBytes = 4u << 20;
constexpr std::uint32_t kMaxChunkBytes = 1u << 20;
constexpr int kMaxScreen = 1 << 14;
constexpr float kMaxFrameSeconds = 60.0f;

// Op codes inside a chunk.
enum : unsigned char {
  kOpFrameSame = 0,    // the frame before's duration and screen
  kOpFrameDt = 1,      // f32 duration
  kOpScreen = 2,       // i32 width, i32 height: the next frame's
  kOpCheck = 3,        // u32 checksum
  kOpInputSmall = 16,  // + event kind: u8 id
  kOpInputWide = 32,   // + event kind: i32 id
};
// ParseChunk takes kinds 0 to 6, as codes 16 to 22 and 32 to 38. A new kind needs a higher count,
// and beyond 16 kinds the small codes would run into the wide ones.
constexpr int kEventKinds = 7;

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Shifts write the low byte first whatever the machine's byte order: 0x01020304 becomes 04 03 02
// 01.
void PutU32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& s, std::uint64_t v) {
  PutU32(s, static_cast<std::uint32_t>(v));
  PutU32(s, static_cast<std::uint32_t>(v >> 32));
}
void PutF32(std::string& s, float f) {
  std::uint32_t v;
  std::memcpy(&v, &f, 4);
  PutU32(s, v);
}
void PutStr(std::string& s, const std::string& v) {
  PutU32(s, static_cast<std::uint32_t>(v.size()));
  s += v;
}

// Input and ParseChunk both ask this whether two floats follow an op; if they disagreed, the bytes
// after it would be misread.
bool HasPosition(engine::InputEvent::Kind k) {
  using K = engine::InputEvent::Kind;
  return k == K::TouchDown || k == K::TouchMove || k == K::TouchUp || k == K::Mouse;
}

/// Reads little-endian values from a span; every read fails once one ran past the end.
class Reader {
 public:
  explicit Reader(std::string_view b) : b_(b) {}
  bool U8(unsigned char& v) {
    if (!Need(1)) return false;
    v = static_cast<unsigned char>(b_[at_++]);
    return true;
  }
  bool U32(std::uint32_t& v) {
    if (!Need(4)) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(b_[at_ + i])) << (8 * i);
    at_ += 4;
    return true;
  }
  bool I32(int& v) {
    std::uint32_t u;
    if (!U32(u)) return false;
    v = static_cast<int>(u);
    return true;
  }
  bool U64(std::uint64_t& v) {
    std::uint32_t lo, hi;
    if (!U32(lo) || !U32(hi)) return false;
    v = lo | (static_cast<std::uint64_t>(hi) << 32);
    return true;
  }
  bool F32(float& f) {
    std::uint32_t v;
    if (!U32(v)) return false;
    std::memcpy(&f, &v, 4);
    return true;
  }
  bool Str(std::string& s) {
    std::uint32_t n;
    if (!U32(n) || !Need(n)) return false;
    s.assign(b_.substr(at_, n));
    at_ += n;
    return true;
  }
  bool Bytes(std::size_t n, std::string_view& out) {
    if (!Need(n)) return false;
    out = b_.substr(at_, n);
    at_ += n;
    return true;
  }
  std::size_t at() const { return at_; }
  bool done() const { return at_ == b_.size(); }

 private:
  // at_ never passes the size, so the subtraction cannot wrap, while at_ + n could with a huge
  // length from the file.
  bool Need(std::size_t n) const { return n <= b_.size() - at_; }
  std::string_view b_;
  std::size_t at_ = 0;
};

// Reads the fields in the order the encoder's constructor writes them; bytes left over fail it as
// a missing field does.
bool ParseHeader(std::string_view bytes, ReplayHeader& h) {
  Reader r(bytes);
  return r.Str(h.version) && r.U64(h.seed) && r.I32(h.leaders) && r.I32(h.people) && r.I32(h.matches) &&
         r.Str(h.scene) && r.Str(h.settingsText) && r.Str(h.recordsText) && r.Str(h.prefsText) && r.done();
}

/// Decodes one chunk's ops; false at the first that is not one.
bool ParseChunk(std::string_view payload, ReplayData& out, float& dt, int& w, int& h) {
  Reader r(payload);
  while (!r.done()) {
    unsigned char op;
    r.U8(op);
    ReplayOp o;
    if (op == kOpFrameSame || op == kOpFrameDt) {
      // Written as a negated range so that NaN, which fails both comparisons, is refused too.
      if (op == kOpFrameDt && (!r.F32(dt) || !(dt >= 0 && dt <= kMaxFrameSeconds))) return false;
      if (dt < 0 || w <= 0) return false;  // a first frame must say both
      o.kind = ReplayOp::Kind::Frame;
      o.dt = dt;
      o.width = w;
      o.height = h;
      ++out.frames;
    } else if (op == kOpScreen) {
      if (!r.I32(w) || !r.I32(h) || w <= 0 || h <= 0 || w > kMaxScreen || h > kMaxScreen) return false;
      continue;
    } else if (op == kOpCheck) {
      o.kind = ReplayOp::Kind::Check;
      if (!r.U32(o.check)) return false;
    } else if ((op >= kOpInputSmall && op < kOpInputSmall + kEventKinds) ||
               (op >= kOpInputWide && op < kOpInputWide + kEventKinds)) {
      const bool wide = op >= kOpInputWide;
      // Code 35 is 32 + 3, so kind 3 with a four-byte id; code 19 is the same kind with a one-byte
      // id.
      const auto kind = static_cast<engine::InputEvent::Kind>(op - (wide ? kOpInputWide : kOpInputSmall));
      o.input.kind = kind;
      if (wide) {
        if (!r.I32(o.input.id)) return false;
      } else {
        unsigned char id;
        if (!r.U8(id)) return false;
        o.input.id = id;
      }
      using K = engine::InputEvent::Kind;
      if ((kind == K::KeyDown || kind == K::KeyUp) &&
          (o.input.id < 0 || o.input.id >= static_cast<int>(engine::KeyCode::Count)))
        return false;
      if (kind == K::Button) {
        unsigned char down;
        if (!r.U8(down) || down > 1) return false;
        o.input.down = down == 1;
      }
      if (HasPosition(kind)) {
        if (!r.F32(o.input.position.x) || !r.F32(o.input.position.y)) return false;
        if (!std::isfinite(o.input.position.x) || !std::isfinite(o.input.position.y)) return false;
      }
    } else {
      return false;
    }
    out.ops.push_back(o);
  }
  return true;
}

}  // namespace

// Undoing the final inversion first lets calls chain: Crc32(b, Crc32(a)) equals the checksum of a
// followed by b, which the encoder uses to cover the file piece by piece.
std::uint32_t Crc32(std::string_view bytes, std::uint32_t crc) {
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  crc = ~crc;
  for (char ch : bytes) crc = table[(crc ^ static_cast<unsigned char>(ch)) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// Leaves out the seed, scene values and preferences, which a replay brings with it, so two headers
// match when just the two texts do.
std::uint64_t ReplayHeader::PlayHash() const {
  // FNV-1a over both texts, each closed by its length so that bytes cannot move between them.
  std::uint64_t h = 1469598103934665603ull;
  auto add = [&h](std::string_view s) {
    for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    for (int i = 0; i < 8; ++i) h = (h ^ ((s.size() >> (8 * i)) & 0xFF)) * 1099511628211ull;
  };
  add(settingsText);
  add(recordsText);
  return h;
}

// The header goes straight to out_, with its length ahead and its CRC-32 behind, and leaves with
// the first Flush or Finish.
ReplayEncoder::ReplayEncoder(const ReplayHeader& h) {
  out_.reserve(kChunkBytes * 2 + h.settingsText.size() + h.recordsText.size() + h.prefsText.size() + 256);
  chunk_.reserve(kChunkBytes + 256);
  std::string head;
  PutStr(head, h.version);
  PutU64(head, h.seed);
  PutU32(head, static_cast<std::uint32_t>(h.leaders));
  PutU32(head, static_cast<std::uint32_t>(h.people));
  PutU32(head, static_cast<std::uint32_t>(h.matches));
  PutStr(head, h.scene);
  PutStr(head, h.settingsText);
  PutStr(head, h.recordsText);
  PutStr(head, h.prefsText);
  out_.append(kMagic, sizeof kMagic);
  PutU32(out_, kFormatVersion);
  PutU32(out_, static_cast<std::uint32_t>(head.size()));
  out_ += head;
  PutU32(out_, Crc32(head));
}

// An id from 0 to 255 takes one byte, another takes four after a wide code: id 300 is written 2C
// 01 00 00, and -1 as FF FF FF FF.
void ReplayEncoder::Input(const engine::InputEvent& e) {
  const int kind = static_cast<int>(e.kind);
  if (e.id >= 0 && e.id <= 255) {
    chunk_.push_back(static_cast<char>(kOpInputSmall + kind));
    chunk_.push_back(static_cast<char>(e.id));
  } else {
    chunk_.push_back(static_cast<char>(kOpInputWide + kind));
    PutU32(chunk_, static_cast<std::uint32_t>(e.id));
  }
  if (e.kind == engine::InputEvent::Kind::Button) chunk_.push_back(e.down ? 1 : 0);
  if (HasPosition(e.kind)) {
    PutF32(chunk_, e.position.x);
    PutF32(chunk_, e.position.y);
  }
}

void ReplayEncoder::Frame(float dt, int width, int height) {
  // lastW_ and lastH_ start at -1, so the first frame states its screen, which ParseChunk demands.
  if (width != lastW_ || height != lastH_) {
    chunk_.push_back(static_cast<char>(kOpScreen));
    PutU32(chunk_, static_cast<std::uint32_t>(width));
    PutU32(chunk_, static_cast<std::uint32_t>(height));
    lastW_ = width;
    lastH_ = height;
  }
  // Compared bit for bit: the replay must step by the very same float.
  if (std::memcmp(&dt, &lastDt_, sizeof dt) == 0) {
    chunk_.push_back(static_cast<char>(kOpFrameSame));
  } else {
    chunk_.push_back(static_cast<char>(kOpFrameDt));
    PutF32(chunk_, dt);
    lastDt_ = dt;
  }
  ++frames_;
}

void ReplayEncoder::Check(std::uint32_t checksum) {
  chunk_.push_back(static_cast<char>(kOpCheck));
  PutU32(chunk_, checksum);
}

// Layout: tag, length, payload, then the CRC-32 of the payload alone, so damage can be pinned to
// one chunk. An empty chunk adds nothing.
void ReplayEncoder::CloseChunk() {
  if (chunk_.empty()) return;
  out_.push_back(kChunkTag);
  PutU32(out_, static_cast<std::uint32_t>(chunk_.size()));
  out_ += chunk_;
  PutU32(out_, Crc32(chunk_));
  chunk_.clear();
}

// The view is into out_, so it must be written before the next Flush or Finish clears it. fileCrc_
// takes each byte once, just as it is handed out.
std::string_view ReplayEncoder::Flush() {
  // What the call before handed out is written by now; the header waits for the first call.
  if (handedOut_) out_.clear();
  handedOut_ = true;
  CloseChunk();
  fileCrc_ = Crc32(out_, fileCrc_);
  return out_;
}

std::string_view ReplayEncoder::Finish() {
  if (handedOut_) out_.clear();
  handedOut_ = true;
  CloseChunk();
  out_.push_back(kEndTag);
  PutU32(out_, static_cast<std::uint32_t>(frames_));
  // The argument is computed before PutU32 appends, so the checksum covers the end tag and frame
  // count but not itself. ParseReplay checks the same span.
  PutU32(out_, Crc32(out_, fileCrc_));
  return out_;
}

bool ParseReplay(std::string_view bytes, ReplayData& out, std::string& error) {
  out = {};
  if (bytes.size() > kMaxReplayBytes) {
    error = "is larger than " + std::to_string(kMaxReplayBytes) + " bytes";
    return false;
  }
  Reader r(bytes);
  std::string_view magic;
  if (!r.Bytes(sizeof kMagic, magic) || std::memcmp(magic.data(), kMagic, sizeof kMagic) != 0) {
    error = "is not a replay";
    return false;
  }
  std::uint32_t version = 0, headLen = 0, headCrc = 0;
  if (!r.U32(version)) {
    error = "is cut short";
    return false;
  }
  if (version != kFormatVersion) {
    error = "is of replay format " + std::to_string(version) + ", not " + std::to_string(kFormatVersion);
    return false;
  }
  std::string_view head;
  if (!r.U32(headLen) || headLen > kMaxHeaderBytes || !r.Bytes(headLen, head) || !r.U32(headCrc)) {
    error = headLen > kMaxHeaderBytes ? "is damaged (its header's length)" : "is cut short";
    return false;
  }
  if (Crc32(head) != headCrc || !ParseHeader(head, out.header)) {
    error = "is damaged (its header)";
    return false;
  }
  // No frame seen yet: ParseChunk refuses a frame until ops have set both, and the values then
  // pass from chunk to chunk.
  float dt = -1;
  int w = 0, h = 0;
  int chunk = 0;
  // A break from the loop means the bytes ran out and ends in the cut-short message; a wrong value
  // returns at once as damage.
  while (!r.done()) {
    const std::size_t tagAt = r.at();
    unsigned char tag;
    r.U8(tag);
    if (tag == kEndTag) {
      std::uint32_t frames = 0, crc = 0;
      if (!r.U32(frames)) break;
      const std::uint32_t want = Crc32(bytes.substr(0, r.at()));
      if (!r.U32(crc)) break;
      if (crc != want || frames != static_cast<std::uint32_t>(out.frames)) {
        error = "is damaged (its end's checksum)";
        return false;
      }
      if (!r.done()) {
        error = "is damaged (bytes after its end)";
        return false;
      }
      out.complete = true;
      return true;
    }
    ++chunk;
    std::uint32_t len = 0, crc = 0;
    std::string_view payload;
    if (tag != kChunkTag) {
      error = "is damaged (at byte " + std::to_string(tagAt) + ")";
      return false;
    }
    if (!r.U32(len)) break;
    if (len > kMaxChunkBytes) {
      error = "is damaged (chunk " + std::to_string(chunk) + "'s length)";
      return false;
    }
    if (!r.Bytes(len, payload) || !r.U32(crc)) break;
    // The checksum is compared before any op is decoded, so a payload that fails it adds nothing
    // to out.
    if (Crc32(payload) != crc || !ParseChunk(payload, out, dt, w, h)) {
      error = "is damaged (chunk " + std::to_string(chunk) + ")";
      return false;
    }
  }
  // What the last whole chunk held is kept: a recording stopped hard ends there.
  while (!out.ops.empty() && out.ops.back().kind != ReplayOp::Kind::Frame) out.ops.pop_back();
  error = "is cut short after frame " + std::to_string(out.frames);
  return false;
}
