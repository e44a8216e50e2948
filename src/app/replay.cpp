#include "app/replay.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>

#include "platform/core/files.hpp"

namespace chomp {

// Written at build time from the source and asset trees (cmake/build_id.cmake).
extern const char* const kChompBuildId;

std::string replayBuildId() {
    return kChompBuildId;
}

std::string describeResult(const ReplayResult& r) {
    return "score " + std::to_string(r.score) + ", rank " + std::to_string(r.rank) + ", coins " +
           std::to_string(r.coins) +
           (r.endFrame ? ", over at frame " + std::to_string(r.endFrame) : ", not over");
}

namespace {

constexpr char kMagic[4] = {'C', 'H', 'R', 'P'};

uint32_t crc32(uint32_t crc, uint8_t b) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    return table[(crc ^ b) & 0xFF] ^ (crc >> 8);
}

// ---- The range coder: binary decisions, each on an adaptive probability (LZMA's kind) ----

constexpr uint32_t kTop = 1u << 24;
constexpr int kProbBits = 16;
constexpr int32_t kOne = 1 << kProbBits;
// A probability learns as fast as counting from its first decisions, then settles to a
// rate of 1 / (kSettle + 1.5); it never quite reaches certainty, so a nearly certain decision
// costs a few thousandths of a bit and a surprise at most about 11 bits.
constexpr int kSettle = 30;
constexpr int32_t kMinProb = 32;

struct Bit {
    uint16_t p = kOne / 2;  // the chance of a 0, in 1/65536
    uint8_t n = 0;          // decisions seen, up to kSettle
    void update(int b) {
        int32_t q = int32_t(p) + ((b ? 0 : kOne) - int32_t(p)) * 2 / (2 * n + 3);
        p = uint16_t(std::clamp(q, kMinProb, kOne - kMinProb));
        if (n < kSettle) ++n;
    }
    double cost(int b) const { return -std::log2(double(b ? kOne - p : p) / kOne); }
};

class Encoder {
public:
    void bit(Bit& m, int b) {
        uint32_t bound = (range_ >> kProbBits) * m.p;
        if (b == 0) {
            range_ = bound;
        } else {
            low_ += bound;
            range_ -= bound;
        }
        m.update(b);
        while (range_ < kTop) {
            range_ <<= 8;
            shiftLow();
        }
    }
    std::string finish() {
        for (int i = 0; i < 5; ++i) shiftLow();
        return std::move(out_);
    }

private:
    void shiftLow() {
        if (uint32_t(low_) < 0xFF000000u || (low_ >> 32) != 0) {
            uint8_t carry = uint8_t(low_ >> 32);
            uint8_t temp = cache_;
            do {
                out_.push_back(char(uint8_t(temp + carry)));
                temp = 0xFF;
            } while (--cacheSize_ != 0);
            cache_ = uint8_t(low_ >> 24);
        }
        ++cacheSize_;
        low_ = (low_ & 0x00FFFFFFu) << 8;
    }
    uint64_t low_ = 0;
    uint32_t range_ = 0xFFFFFFFFu;
    uint8_t cache_ = 0;
    uint64_t cacheSize_ = 1;
    std::string out_;
};

class Decoder {
public:
    explicit Decoder(std::string_view in) : in_(in) {
        for (int i = 0; i < 5; ++i) code_ = (code_ << 8) | next();
    }
    int bit(Bit& m) {
        uint32_t bound = (range_ >> kProbBits) * m.p;
        int b;
        if (code_ < bound) {
            range_ = bound;
            b = 0;
        } else {
            code_ -= bound;
            range_ -= bound;
            b = 1;
        }
        m.update(b);
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
        return b;
    }

    // The encoder's last bytes are its low end exactly: a body read to its end leaves nothing.
    bool ended() const { return pos_ == in_.size() && code_ == 0; }

private:
    uint32_t next() { return pos_ < in_.size() ? uint8_t(in_[pos_++]) : 0; }
    std::string_view in_;
    size_t pos_ = 0;
    uint32_t code_ = 0, range_ = 0xFFFFFFFFu;
};

struct Damaged {
    std::string why;
};

// The parts of a replay whose cost tools/replay_info shows.
enum Stream : int {
    kHeadStream,
    kFrameStream,
    kEventStream,
    kTouchStream,
    kDragStream,
    kOtherStream,
    kStreams
};
constexpr const char* kStreamNames[kStreams] = {"head",    "frame times", "event kinds",
                                                "touches", "drags",       "keys, stick"};

// Both ways through one description of the fields: Writer codes the value it is given and
// returns it, Reader decodes one and returns that. Every value is a symbol: the header counts
// them (a decoder never reads past that count) and the CRC covers their values.
struct Writer {
    static constexpr bool reading = false;
    Encoder enc;
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t symbols = 0;
    std::array<ReplayCost, kStreams>* costs = nullptr;  // counted when set
    int stream = kHeadStream;

    int bit(Bit& m, int b) {
        if (costs) (*costs)[size_t(stream)].bits += m.cost(b);
        enc.bit(m, b);
        return b;
    }
    void symbol() {
        ++symbols;
        if (costs) ++(*costs)[size_t(stream)].values;
    }
    void checksum(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) crc = crc32(crc, uint8_t(v >> (8 * i)));
    }
};

struct Reader {
    static constexpr bool reading = true;
    Reader(std::string_view body, uint64_t symbols) : dec(body), left(symbols) {}
    Decoder dec;
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t left;
    int stream = kHeadStream;

    int bit(Bit& m, int) { return dec.bit(m); }
    void symbol() {
        if (left == 0) throw Damaged{"damaged (it runs past its length)"};
        --left;
    }
    void checksum(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) crc = crc32(crc, uint8_t(v >> (8 * i)));
    }
};

// ---- Models of values --------------------------------------------------------------------

// A byte: 8 decisions down a tree.
struct ByteModel {
    std::array<Bit, 256> p;
};

template <class IO>
uint8_t byteOf(IO& io, ByteModel& m, uint8_t v) {
    io.symbol();
    unsigned node = 1;
    for (int i = 7; i >= 0; --i) node = node * 2 + unsigned(io.bit(m.p[node], (v >> i) & 1));
    io.checksum(node - 256, 1);
    return uint8_t(node - 256);
}

// An unsigned number to 32 bits: its length in bits (0 for 0) in unary, then the bits under its
// top bit, by the length and their place (past 12 bits by the place alone).
struct Magnitude {
    static constexpr int kShort = 12;
    std::array<Bit, 32> longer;  // longer than i bits
    std::array<Bit, (kShort - 1) * (kShort - 1) + 31> low;
    Bit& lowBit(int length, int place) {
        return length <= kShort ? low[size_t((length - 2) * (kShort - 1) + place)]
                                : low[size_t((kShort - 1) * (kShort - 1) + place)];
    }
};

template <class IO>
uint32_t magnitude(IO& io, Magnitude& m, uint32_t v) {
    int length = 0, want = 0;
    for (uint32_t x = v; x; x >>= 1) ++want;  // the browser's library has no std::bit_width
    while (length < 32 && io.bit(m.longer[size_t(length)], length < want)) ++length;
    if (length == 0) return 0;
    uint32_t out = 1;
    for (int place = length - 2; place >= 0; --place)
        out = (out << 1) | uint32_t(io.bit(m.lowBit(length, place), (v >> place) & 1));
    return out;
}

// A signed step, mostly small: zero or not, its sign, one or more; past one, the rest on a
// magnitude for each sign (shared by the steps of one kind whatever their context).
struct Step {
    Bit nonzero, positive;
    std::array<Bit, 2> more;  // by sign: more than one
};
struct StepRest {
    std::array<Magnitude, 2> bySign;
};

template <class IO>
int32_t step(IO& io, Step& s, StepRest& rest, int32_t v) {
    io.symbol();
    int32_t out = 0;
    if (io.bit(s.nonzero, v != 0)) {
        int positive = io.bit(s.positive, v > 0);
        uint64_t size = v < 0 ? uint64_t(-int64_t(v)) : uint64_t(v);  // 2^31 for INT32_MIN
        if (io.bit(s.more[size_t(positive)], size > 1))
            size = uint64_t(magnitude(io, rest.bySign[size_t(positive)], uint32_t(size - 2))) + 2;
        else
            size = 1;
        if (size > (positive ? uint64_t(INT32_MAX) : uint64_t(INT32_MAX) + 1))
            throw Damaged{"damaged (a number out of range)"};
        out = positive ? int32_t(size) : int32_t(-int64_t(size));
    }
    io.checksum(uint32_t(out), 4);
    return out;
}

// ---- The fixed fields: varints on byte models ----------------------------------------------

template <class IO>
void u64(IO& io, ByteModel& m, uint64_t& v) {
    if constexpr (IO::reading) {
        v = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = byteOf(io, m, 0);
            if (shift >= 64) throw Damaged{"damaged (a number too long)"};
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return;
        }
    } else {
        uint64_t x = v;
        do {
            uint8_t b = uint8_t(x & 0x7F);
            x >>= 7;
            byteOf(io, m, uint8_t(b | (x ? 0x80 : 0)));
        } while (x);
    }
}

uint64_t zigzag(int64_t v) {
    return (uint64_t(v) << 1) ^ uint64_t(v >> 63);
}
int64_t unzigzag(uint64_t v) {
    return int64_t(v >> 1) ^ -int64_t(v & 1);
}

// Steps between positions wrap as the file's 32-bit numbers do, so no value a damaged or
// odd file holds can overflow them.
int32_t wrapSub(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) - uint32_t(b));
}
int32_t wrapAdd(int32_t a, int32_t b) {
    return int32_t(uint32_t(a) + uint32_t(b));
}

// Every model of one replay's coding, fresh for each.
struct Models {
    ByteModel head;                 // the fixed fields' numbers
    std::array<ByteModel, 8> text;  // their text, by the kind of character before
    // Frame times: each one's step from the usual one, by the frames since one differed (to
    // 6) and the step of the one before (-3 to 3).
    std::array<Step, 7 * 7> frame;
    std::array<StepRest, 2> frameRest;  // by whether the one before was 3 ms or more off
    // Events: the frames from the one before (by its kind and whether it shared its frame
    // with the one before it), then the kind, a 4-level tree (by the kind before and whether
    // this one shares its frame).
    static constexpr int kKinds = int(ReplayEvent::Kind::Count) + 1;  // and "none yet"
    std::array<Magnitude, kKinds * 2> gap;
    std::array<std::array<Bit, 16>, kKinds * 2> kind;
    // A press or release: its steps from the pointer's last position, by axis and which.
    std::array<Step, 4> touch;
    StepRest touchRest;
    // A pointer's move: its step off the drag's predicted position, by axis, the
    // prediction's eighth of a pixel and how many frames of the drag it had (1, 2, 3+).
    std::array<Step, 2 * 8 * 3> drag;
    std::array<StepRest, 2> dragRest;  // by axis
    std::array<Step, 2> stick;         // by axis
    StepRest stickRest;
    Step other;  // keys, screen sizes, clock steps
    StepRest otherRest;
};

template <class IO>
int32_t s32(IO& io, Models& m, int32_t v) {
    uint64_t z = zigzag(v);
    u64(io, m.head, z);
    int64_t x = unzigzag(z);
    if (x < INT32_MIN || x > INT32_MAX) throw Damaged{"damaged (a number out of range)"};
    return int32_t(x);
}
template <class IO, class T>
void unsignedField(IO& io, Models& m, T& v) {
    uint64_t x = v;
    u64(io, m.head, x);
    if constexpr (IO::reading) {
        if (x > uint64_t(T(~T(0)))) throw Damaged{"damaged (a number out of range)"};
        v = T(x);
    }
}
template <class IO>
void s32Field(IO& io, Models& m, int32_t& v) {
    v = s32(io, m, v);
}
template <class IO>
void flag(IO& io, Models& m, bool& b) {
    uint8_t v = b;
    unsignedField(io, m, v);
    if constexpr (IO::reading) {
        if (v > 1) throw Damaged{"damaged (a switch neither on nor off)"};
        b = v;
    }
}
template <class IO, class T>
void bitsOf(IO& io, Models& m, T& v) {  // a float or a double, bit for bit
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    U u;  // memcpy: the browser's library has no std::bit_cast
    std::memcpy(&u, &v, sizeof u);
    unsignedField(io, m, u);
    std::memcpy(&v, &u, sizeof v);
}
// A count of things each at least one symbol long cannot pass what is left.
template <class IO>
uint64_t count(IO& io, Models& m, size_t n) {
    uint64_t v = n;
    u64(io, m.head, v);
    if constexpr (IO::reading)
        if (v > io.left) throw Damaged{"damaged (a count past its length)"};
    return v;
}
// Text is mostly names, numbers and JSON: what follows a letter differs from what follows a
// quote or a digit.
int characterKind(uint8_t c) {
    if (c >= 'a' && c <= 'z') return 1;
    if (c >= 'A' && c <= 'Z') return 2;
    if (c >= '0' && c <= '9') return 3;
    if (c == '"') return 4;
    if (c == ':' || c == ',' || c == '{' || c == '}' || c == '[' || c == ']') return 5;
    if (c == ' ' || c == '_' || c == '.' || c == '-') return 6;
    return 7;
}

template <class IO>
void text(IO& io, Models& m, std::string& s) {
    uint64_t n = count(io, m, s.size());
    if constexpr (IO::reading) {
        s.clear();
        s.reserve(size_t(std::min<uint64_t>(n, 256)));
    }
    int before = 0;
    for (size_t i = 0; i < n; ++i) {
        if constexpr (IO::reading) s.push_back(0);
        char& c = s[i];
        c = char(byteOf(io, m.text[size_t(before)], uint8_t(c)));
        before = characterKind(uint8_t(c));
    }
}
template <class IO, class T, class F>
void list(IO& io, Models& m, std::vector<T>& v, F each) {
    uint64_t n = count(io, m, v.size());
    if constexpr (IO::reading) {
        v.clear();
        v.reserve(size_t(std::min<uint64_t>(n, 256)));
    }
    for (size_t i = 0; i < n; ++i) {
        if constexpr (IO::reading) v.emplace_back();
        each(v[i]);
    }
}

// ---- The streams -------------------------------------------------------------------------

// Frame times step from the usual one: the most frequent of late (a count that halves every
// 32 frames), so a display's pace (17, 17, 16 at 60 Hz) costs a bit or less a frame.
template <class IO>
void frameTimes(IO& io, Models& m, std::vector<uint16_t>& times) {
    std::array<uint16_t, 128> seen{};
    int32_t usual = 17;
    int since = 0, last = 0;
    for (size_t i = 0; i < times.size(); ++i) {
        int32_t d = step(io, m.frame[size_t(since * 7 + last + 3)],
                         m.frameRest[last == 3 || last == -3], int32_t(times[i]) - usual);
        if constexpr (IO::reading) {
            if (usual + int64_t(d) < 0 || usual + int64_t(d) > UINT16_MAX)
                throw Damaged{"damaged (a frame time out of range)"};
            times[i] = uint16_t(usual + d);
        }
        since = d ? 0 : std::min(since + 1, 6);
        last = std::clamp(d, -3, 3);
        seen[std::min<size_t>(times[i], seen.size() - 1)] += 16;
        if (i % 32 == 31)
            for (uint16_t& n : seen) n /= 2;
        usual = int32_t(std::max_element(seen.begin(), seen.end()) - seen.begin());
    }
}

// A drag's next position: a least-squares line (to 4 frames) or parabola (5 to 10) through
// its last frames, carried one frame on; in 1/65536 pixel. The weights sum to 65536.
constexpr int kDragFrames = 10;
constexpr int32_t kDragWeights[kDragFrames + 1][kDragFrames] = {
    {},
    {65536},
    {-65536, 131072},
    {-43691, 21845, 87382},
    {-32768, 0, 32768, 65536},
    {39322, -39322, -52429, 0, 117965},
    {32768, -19661, -39322, -26214, 19661, 98304},
    {28087, -9362, -28087, -28087, -9362, 28087, 84260},
    {24576, -3511, -19895, -24576, -17554, 1170, 31598, 73728},
    {21845, 0, -14043, -20285, -18725, -9362, 7802, 32768, 65536},
    {19661, 2185, -9830, -16384, -17476, -13107, -3277, 12015, 32768, 58981},
};

// A pointer's positions frame by frame since it was pressed or released (a frame without
// a move holds the last), one axis.
struct Track {
    std::array<int32_t, kDragFrames> at{};  // the oldest first
    int n = 0;
    void restart(int32_t v) {
        at[0] = v;
        n = 1;
    }
    void push(int32_t v) {
        if (n == kDragFrames) std::copy(at.begin() + 1, at.end(), at.begin());
        at[size_t(std::min(n, kDragFrames - 1))] = v;
        n = std::min(n + 1, kDragFrames);
    }
    int64_t predicted() const {
        int64_t sum = 0;
        for (int j = 0; j < n; ++j) sum += int64_t(kDragWeights[n][j]) * at[size_t(j)];
        return sum;
    }
};

template <class IO>
void events(IO& io, Models& m, Replay& r) {
    uint64_t n = count(io, m, r.events.size());
    if constexpr (IO::reading) {
        if (n > io.left / 2) throw Damaged{"damaged (a count past its length)"};
        if (n > (uint64_t(r.frames) + 1) * kMaxReplayEventsPerFrame)
            throw Damaged{"damaged (more input events than its frames could hold)"};
        // Grown as events decode, not to the count: a made-up count costs no memory.
        r.events.clear();
        r.events.reserve(size_t(std::min<uint64_t>(n, 4096)));
    }
    using K = ReplayEvent::Kind;
    uint32_t frame = 0;
    int prevKind = Models::kKinds - 1, prevShared = 0;
    int32_t px = 0, py = 0, sx = 0, sy = 0;
    Track tx, ty;
    uint32_t trackFrame = 0;  // the frame of the tracks' last position
    for (size_t i = 0; i < n; ++i) {
        if constexpr (IO::reading) r.events.emplace_back();
        ReplayEvent& e = r.events[i];
        io.stream = kEventStream;
        io.symbol();
        uint32_t gap = magnitude(io, m.gap[size_t(prevKind * 2 + prevShared)], e.frame - frame);
        io.checksum(gap, 4);
        int shared = gap == 0;
        io.symbol();
        unsigned node = 1;
        for (int i = 3; i >= 0; --i)
            node = node * 2 + unsigned(io.bit(m.kind[size_t(prevKind * 2 + shared)][node],
                                              (int(e.kind) >> i) & 1));
        unsigned kind = node - 16;
        io.checksum(kind, 1);
        if constexpr (IO::reading) {
            if (kind >= unsigned(K::Count))
                throw Damaged{"damaged (an input event of no known kind)"};
            if (uint64_t(frame) + gap > r.frames)
                throw Damaged{"damaged (an input event past its last frame)"};
            e.frame = frame + gap;
            e.kind = K(kind);
        }
        frame = e.frame;
        prevKind = int(kind);
        prevShared = shared;
        switch (e.kind) {
            case K::Down:
            case K::Up: {
                io.stream = kTouchStream;
                int which = e.kind == K::Up;
                e.x = wrapAdd(px, step(io, m.touch[size_t(which)], m.touchRest, wrapSub(e.x, px)));
                e.y = wrapAdd(py,
                              step(io, m.touch[size_t(2 + which)], m.touchRest, wrapSub(e.y, py)));
                px = e.x;
                py = e.y;
                tx.restart(px);
                ty.restart(py);
                trackFrame = frame;
                break;
            }
            case K::Move: {
                io.stream = kDragStream;
                // The pointer's first position, or a second one in a frame (after a press),
                // steps from the last; else the drag goes on from its track.
                bool fresh = tx.n == 0 || frame == trackFrame;
                if (fresh) {
                    tx.restart(px);
                    ty.restart(py);
                }
                for (uint32_t f = trackFrame + 1;
                     !fresh && f < frame && f < trackFrame + kDragFrames; ++f) {
                    tx.push(px);
                    ty.push(py);
                }
                int known = std::min(tx.n, 3) - 1;
                auto axis = [&](int a, Track& t, int32_t v) {
                    int64_t at = t.predicted();
                    int32_t near = int32_t(uint32_t(uint64_t((at + 32768) >> 16)));
                    int eighth = int((at >> 13) & 7);
                    return wrapAdd(near, step(io, m.drag[size_t((a * 8 + eighth) * 3 + known)],
                                              m.dragRest[size_t(a)], wrapSub(v, near)));
                };
                e.x = px = axis(0, tx, e.x);
                e.y = py = axis(1, ty, e.y);
                if (fresh) {
                    tx.restart(px);
                    ty.restart(py);
                } else {
                    tx.push(px);
                    ty.push(py);
                }
                trackFrame = frame;
                break;
            }
            case K::KeyDown:
            case K::KeyUp:
                io.stream = kOtherStream;
                e.key = step(io, m.other, m.otherRest, e.key);
                break;
            case K::Text:
                io.stream = kOtherStream;
                text(io, m, e.text);
                break;
            case K::Stick:
                io.stream = kOtherStream;
                e.x = sx = wrapAdd(sx, step(io, m.stick[0], m.stickRest, wrapSub(e.x, sx)));
                e.y = sy = wrapAdd(sy, step(io, m.stick[1], m.stickRest, wrapSub(e.y, sy)));
                break;
            case K::Screen:
            case K::ClockStep:
                io.stream = kOtherStream;
                e.x = step(io, m.other, m.otherRest, e.x);
                e.y = step(io, m.other, m.otherRest, e.y);
                break;
            case K::Background:
            case K::Count:
                break;
        }
    }
    io.stream = kHeadStream;
}

template <class IO>
void fields(IO& io, Replay& r) {
    auto models = std::make_unique<Models>();
    Models& m = *models;
    text(io, m, r.build);
    unsignedField(io, m, r.seed);
    s32Field(io, m, r.stage);
    text(io, m, r.scene);
    list(io, m, r.store, [&](Store::Entry& e) {
        text(io, m, e.key);
        flag(io, m, e.isInt);
        if (e.isInt)
            s32Field(io, m, e.intValue);
        else
            text(io, m, e.stringValue);
    });
    list(io, m, r.flags, [&](std::string& f) { text(io, m, f); });
    bitsOf(io, m, r.time);
    bitsOf(io, m, r.unscaledTime);
    unsignedField(io, m, r.frameCount);
    bitsOf(io, m, r.timeScale);
    uint64_t wall = zigzag(r.wallClockNs);
    u64(io, m.head, wall);
    r.wallClockNs = unzigzag(wall);

    ReplayInputState& in = r.input;
    flag(io, m, in.hasTouch);
    unsignedField(io, m, in.phase);
    for (int32_t* v : {&in.x, &in.y, &in.dx, &in.dy}) s32Field(io, m, *v);
    flag(io, m, in.endPending);
    flag(io, m, in.touchOnUi);
    list(io, m, in.held, [&](int32_t& k) { s32Field(io, m, k); });
    for (int32_t* v : {&in.stickX, &in.stickY, &in.screenW, &in.screenH}) s32Field(io, m, *v);

    unsignedField(io, m, r.frames);
    if constexpr (IO::reading)
        if (r.frames > kMaxReplayFrames) throw Damaged{"damaged (more frames than are recorded)"};
    bitsOf(io, m, r.fixedFrameTime);
    uint64_t nMs = count(io, m, r.frameMs.size());
    if constexpr (IO::reading) {
        if (nMs != 0 && nMs != r.frames) throw Damaged{"damaged (frame times for other frames)"};
        r.frameMs.resize(size_t(nMs));
    }
    io.stream = kFrameStream;
    frameTimes(io, m, r.frameMs);
    io.stream = kHeadStream;
    events(io, m, r);

    ReplayResult& res = r.result;
    for (int32_t* v : {&res.score, &res.rank, &res.coins}) s32Field(io, m, *v);
    unsignedField(io, m, res.endFrame);
}

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char(uint8_t(v >> (8 * i))));
}
void putVarint(std::string& out, uint64_t v) {
    do {
        uint8_t b = uint8_t(v & 0x7F);
        v >>= 7;
        out.push_back(char(b | (v ? 0x80 : 0)));
    } while (v);
}
bool getVarint(std::string_view in, size_t& pos, uint64_t& v) {
    v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (pos >= in.size()) return false;
        uint8_t b = uint8_t(in[pos++]);
        v |= uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) return true;
    }
    return false;
}

}  // namespace

std::string encodeReplay(const Replay& r) {
    Writer w;
    Replay copy = r;
    fields(w, copy);
    std::string body = w.enc.finish();
    std::string out(kMagic, 4);
    out.push_back(char(kReplayVersion));
    putVarint(out, w.symbols);
    putVarint(out, body.size());
    putU32(out, ~w.crc);
    return out + body;
}

std::vector<ReplayCost> replayCosts(const Replay& r) {
    std::array<ReplayCost, kStreams> costs;
    for (int i = 0; i < kStreams; ++i) costs[size_t(i)] = {kStreamNames[i], 0, 0};
    Writer w;
    w.costs = &costs;
    Replay copy = r;
    fields(w, copy);
    return {costs.begin(), costs.end()};
}

std::variant<Replay, std::string> decodeReplay(std::string_view in, bool anyBuild) {
    if (in.size() < 5 || std::memcmp(in.data(), kMagic, 4) != 0)
        return std::string(in.size() < 5 &&
                                   std::string_view(kMagic, std::min<size_t>(4, in.size())) ==
                                       in.substr(0, std::min<size_t>(4, in.size()))
                               ? "truncated (it ends within its first bytes)"
                               : "not a replay (it does not start with CHRP)");
    if (uint8_t(in[4]) != kReplayVersion)
        return "a replay of format version " + std::to_string(uint8_t(in[4])) +
               ", and this build reads version " + std::to_string(kReplayVersion);
    size_t pos = 5;
    uint64_t symbols = 0, bodyLength = 0;
    if (!getVarint(in, pos, symbols) || !getVarint(in, pos, bodyLength) || in.size() - pos < 4)
        return std::string("truncated (it ends within its header)");
    uint32_t crc = 0;
    for (int i = 0; i < 4; ++i) crc |= uint32_t(uint8_t(in[pos++])) << (8 * i);
    if (in.size() - pos < bodyLength)
        return "truncated (" + std::to_string(in.size() - pos) + " of its " +
               std::to_string(bodyLength) + " bytes)";
    if (in.size() - pos > bodyLength) return std::string("damaged (bytes after its end)");
    if (symbols > kMaxReplaySymbols)
        return std::string("damaged (its body would decode to more than a replay holds)");
    Replay r;
    try {
        // The coder's first byte is always 0 (its carry has nowhere to go).
        if (bodyLength < 5 || in[pos] != 0) throw Damaged{"damaged (its body starts wrong)"};
        Reader rd(in.substr(pos), symbols);
        fields(rd, r);
        if (rd.left != 0 || ~rd.crc != crc || !rd.dec.ended())
            throw Damaged{"damaged (its checksum is wrong)"};
    } catch (const Damaged& d) {
        // A wrong checksum says more than the first odd value a damaged body decodes to.
        return d.why;
    }
    if (!anyBuild && r.build != replayBuildId())
        return "recorded by another build (" + r.build + "; this is " + replayBuildId() + ")";
    return r;
}

std::variant<Replay, std::string> loadReplay(const std::string& path, bool anyBuild) {
    std::string bytes, why;
    switch (readBoundedFile(path, kMaxReplayBytes, bytes, why)) {
        case FileRead::Missing:
            return path + ": no such file";
        case FileRead::Refused:
            return path + ": " + why;
        case FileRead::Ok:
            break;
    }
    auto r = decodeReplay(bytes, anyBuild);
    if (auto* e = std::get_if<std::string>(&r)) return path + ": " + *e;
    return r;
}

}  // namespace chomp
