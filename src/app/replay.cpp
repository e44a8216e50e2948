#include "app/replay.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/core/files.hpp"

namespace chomp {

// Written at build time from the source tree's commit (cmake/build_id.cmake).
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

// ---- The range coder (a binary adaptive one, LZMA's kind) --------------------------------

constexpr uint32_t kTop = 1u << 24;
constexpr int kProbBits = 11, kMoveBits = 5;

// One model per kind of field: a byte is coded as 8 bits down a tree of adaptive
// probabilities.
struct ByteModel {
    std::array<uint16_t, 256> p;
    ByteModel() { p.fill(1u << (kProbBits - 1)); }
};

enum Ctx : int {
    kHead,   // fixed fields
    kKind0,  // the event's kind, by the previous event's kind
    kGap = kKind0 + int(ReplayEvent::Kind::Count),
    kDx,  // a pointer's step from the last position
    kDy,
    kDdx,  // a move's step less the move before it, in the frame before (a drag's curve)
    kDdy,
    kKeyCtx,
    kTextCtx,
    kStickCtx,
    kFrame0,  // frame times, by the last two
    kCtxCount = kFrame0 + 16
};

class Encoder {
public:
    void bit(uint16_t& p, int b) {
        uint32_t bound = (range_ >> kProbBits) * p;
        if (b == 0) {
            range_ = bound;
            p = uint16_t(p + (((1u << kProbBits) - p) >> kMoveBits));
        } else {
            low_ += bound;
            range_ -= bound;
            p = uint16_t(p - (p >> kMoveBits));
        }
        while (range_ < kTop) {
            range_ <<= 8;
            shiftLow();
        }
    }
    void byte(ByteModel& m, uint8_t v) {
        unsigned node = 1;
        for (int i = 7; i >= 0; --i) {
            int b = (v >> i) & 1;
            bit(m.p[node], b);
            node = node * 2 + unsigned(b);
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
    int bit(uint16_t& p) {
        uint32_t bound = (range_ >> kProbBits) * p;
        int b;
        if (code_ < bound) {
            range_ = bound;
            p = uint16_t(p + (((1u << kProbBits) - p) >> kMoveBits));
            b = 0;
        } else {
            code_ -= bound;
            range_ -= bound;
            p = uint16_t(p - (p >> kMoveBits));
            b = 1;
        }
        while (range_ < kTop) {
            range_ <<= 8;
            code_ = (code_ << 8) | next();
        }
        return b;
    }
    uint8_t byte(ByteModel& m) {
        unsigned node = 1;
        for (int i = 0; i < 8; ++i) node = node * 2 + unsigned(bit(m.p[node]));
        return uint8_t(node - 256);
    }

private:
    uint32_t next() { return pos_ < in_.size() ? uint8_t(in_[pos_++]) : 0; }
    std::string_view in_;
    size_t pos_ = 0;
    uint32_t code_ = 0, range_ = 0xFFFFFFFFu;
};

struct Damaged {
    std::string why;
};

// The fields, written once for both ways: Writer codes them, Reader fills them in.
struct Writer {
    Encoder enc;
    std::vector<ByteModel> models = std::vector<ByteModel>(kCtxCount);
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t count = 0;
    static constexpr bool reading = false;

    void byte(int ctx, uint8_t b) {
        enc.byte(models[size_t(ctx)], b);
        crc = crc32(crc, b);
        ++count;
    }
    void u64(int ctx, uint64_t& v) {
        uint64_t x = v;
        do {
            uint8_t b = uint8_t(x & 0x7F);
            x >>= 7;
            byte(ctx, uint8_t(b | (x ? 0x80 : 0)));
        } while (x);
    }
    uint64_t size(int ctx, size_t n) {
        uint64_t v = n;
        u64(ctx, v);
        return v;
    }
};

struct Reader {
    explicit Reader(std::string_view body, uint64_t rawLength) : dec(body), left(rawLength) {}
    Decoder dec;
    std::vector<ByteModel> models = std::vector<ByteModel>(kCtxCount);
    uint32_t crc = 0xFFFFFFFFu;
    uint64_t left;
    static constexpr bool reading = true;

    uint8_t next(int ctx) {
        if (left == 0) throw Damaged{"damaged (it runs past its length)"};
        --left;
        uint8_t b = dec.byte(models[size_t(ctx)]);
        crc = crc32(crc, b);
        return b;
    }
    void u64(int ctx, uint64_t& v) {
        v = 0;
        for (int shift = 0;; shift += 7) {
            uint8_t b = next(ctx);
            if (shift >= 64) throw Damaged{"damaged (a number too long)"};
            v |= uint64_t(b & 0x7F) << shift;
            if (!(b & 0x80)) return;
        }
    }
    // A count of things each at least a byte long cannot pass what is left.
    uint64_t size(int ctx, size_t) {
        uint64_t v = 0;
        u64(ctx, v);
        if (v > left) throw Damaged{"damaged (a count past its length)"};
        return v;
    }
};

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

template <class IO>
void s32(IO& io, int ctx, int32_t& v) {
    uint64_t z = zigzag(v);
    io.u64(ctx, z);
    if constexpr (IO::reading) {
        int64_t x = unzigzag(z);
        if (x < INT32_MIN || x > INT32_MAX) throw Damaged{"damaged (a number out of range)"};
        v = int32_t(x);
    }
}
template <class IO, class T>
void unsignedField(IO& io, int ctx, T& v) {
    uint64_t x = v;
    io.u64(ctx, x);
    if constexpr (IO::reading) {
        if (x > uint64_t(T(~T(0)))) throw Damaged{"damaged (a number out of range)"};
        v = T(x);
    }
}
template <class IO>
void flag(IO& io, bool& b) {
    uint8_t v = b;
    unsignedField(io, kHead, v);
    if constexpr (IO::reading) {
        if (v > 1) throw Damaged{"damaged (a switch neither on nor off)"};
        b = v;
    }
}
template <class IO, class T>
void bitsOf(IO& io, T& v) {  // a float or a double, bit for bit
    using U = std::conditional_t<sizeof(T) == 8, uint64_t, uint32_t>;
    U u;  // memcpy: the browser's library has no std::bit_cast
    std::memcpy(&u, &v, sizeof u);
    unsignedField(io, kHead, u);
    std::memcpy(&v, &u, sizeof v);
}
template <class IO>
void text(IO& io, int ctx, std::string& s) {
    uint64_t n = io.size(ctx, s.size());
    if constexpr (IO::reading) {
        s.resize(size_t(n));
        for (auto& c : s) c = char(io.next(ctx));
    } else {
        for (char c : s) io.byte(ctx, uint8_t(c));
    }
}
template <class IO, class T, class F>
void list(IO& io, int ctx, std::vector<T>& v, F each) {
    uint64_t n = io.size(ctx, v.size());
    if constexpr (IO::reading) v.resize(size_t(n));
    for (T& x : v) each(x);
}

template <class IO>
void fields(IO& io, Replay& r) {
    text(io, kHead, r.build);
    unsignedField(io, kHead, r.seed);
    s32(io, kHead, r.stage);
    text(io, kHead, r.scene);
    list(io, kHead, r.store, [&](Store::Entry& e) {
        text(io, kHead, e.key);
        flag(io, e.isInt);
        if (e.isInt)
            s32(io, kHead, e.intValue);
        else
            text(io, kHead, e.stringValue);
    });
    list(io, kHead, r.flags, [&](std::string& f) { text(io, kHead, f); });
    bitsOf(io, r.time);
    bitsOf(io, r.unscaledTime);
    unsignedField(io, kHead, r.frameCount);
    bitsOf(io, r.timeScale);
    uint64_t wall = zigzag(r.wallClockNs);
    io.u64(kHead, wall);
    r.wallClockNs = unzigzag(wall);

    ReplayInputState& in = r.input;
    flag(io, in.hasTouch);
    unsignedField(io, kHead, in.phase);
    for (int32_t* v : {&in.x, &in.y, &in.dx, &in.dy}) s32(io, kHead, *v);
    flag(io, in.endPending);
    flag(io, in.touchOnUi);
    list(io, kHead, in.held, [&](int32_t& k) { s32(io, kHead, k); });
    for (int32_t* v : {&in.stickX, &in.stickY, &in.screenW, &in.screenH}) s32(io, kHead, *v);

    unsignedField(io, kHead, r.frames);
    if constexpr (IO::reading)
        if (r.frames > kMaxReplayFrames) throw Damaged{"damaged (more frames than are recorded)"};
    bitsOf(io, r.fixedFrameTime);
    // Frame times by the two before: a display's pace repeats (17, 17, 16 at 60 Hz).
    uint64_t nMs = io.size(kHead, r.frameMs.size());
    if constexpr (IO::reading) {
        if (nMs != 0 && nMs != r.frames) throw Damaged{"damaged (frame times for other frames)"};
        r.frameMs.resize(size_t(nMs));
    }
    uint16_t a = 0, b = 0;
    for (uint16_t& ms : r.frameMs) {
        unsignedField(io, kFrame0 + (a & 3) * 4 + (b & 3), ms);
        b = a;
        a = ms;
    }

    uint64_t nEvents = io.size(kHead, r.events.size());
    if constexpr (IO::reading) {
        if (nEvents > io.left / 2) throw Damaged{"damaged (a count past its length)"};
        r.events.resize(size_t(nEvents));  // each at least its gap and kind
    }
    uint32_t frame = 0;
    int32_t px = 0, py = 0, sx = 0, sy = 0;
    int32_t vx = 0, vy = 0;     // the last pointer step
    uint32_t pointerFrame = 0;  // and the frame it was in
    int prevKind = 0;
    for (ReplayEvent& e : r.events) {
        uint32_t gap = e.frame - frame;
        unsignedField(io, kGap, gap);
        uint8_t kind = uint8_t(e.kind);
        unsignedField(io, kKind0 + prevKind, kind);
        if constexpr (IO::reading) {
            if (kind >= uint8_t(ReplayEvent::Kind::Count))
                throw Damaged{"damaged (an input event of no known kind)"};
            if (uint64_t(frame) + gap > r.frames)
                throw Damaged{"damaged (an input event past its last frame)"};
            e.frame = frame + gap;
            e.kind = ReplayEvent::Kind(kind);
        }
        frame = e.frame;
        prevKind = kind;
        using K = ReplayEvent::Kind;
        // Positions and the stick as steps from the last: a drag moves a few pixels a frame.
        auto delta = [&](int ctxX, int ctxY, int32_t& lx, int32_t& ly) {
            int32_t dx = wrapSub(e.x, lx), dy = wrapSub(e.y, ly);
            s32(io, ctxX, dx);
            s32(io, ctxY, dy);
            e.x = wrapAdd(lx, dx);
            e.y = wrapAdd(ly, dy);
            lx = e.x;
            ly = e.y;
        };
        switch (e.kind) {
            case K::Down:
            case K::Up:
                delta(kDx, kDy, px, py);
                vx = vy = 0;
                break;
            case K::Move: {
                // A drag moves about as far each frame as in the last one.
                bool steady = pointerFrame + 1 == e.frame;
                int32_t bx = wrapAdd(px, steady ? vx : 0), by = wrapAdd(py, steady ? vy : 0);
                int32_t ox = px, oy = py;
                delta(steady ? kDdx : kDx, steady ? kDdy : kDy, bx, by);
                px = e.x;
                py = e.y;
                vx = wrapSub(px, ox);
                vy = wrapSub(py, oy);
                break;
            }
            case K::KeyDown:
            case K::KeyUp:
                s32(io, kKeyCtx, e.key);
                break;
            case K::Text:
                text(io, kTextCtx, e.text);
                break;
            case K::Stick:
                delta(kStickCtx, kStickCtx, sx, sy);
                break;
            case K::Screen:
            case K::ClockStep:
                s32(io, kHead, e.x);
                s32(io, kHead, e.y);
                break;
            case K::Background:
            case K::Count:
                break;
        }
        if (kind <= uint8_t(K::Up)) pointerFrame = e.frame;
    }

    ReplayResult& res = r.result;
    for (int32_t* v : {&res.score, &res.rank, &res.coins}) s32(io, kHead, *v);
    unsignedField(io, kHead, res.endFrame);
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
    putVarint(out, w.count);
    putVarint(out, body.size());
    putU32(out, ~w.crc);
    return out + body;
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
    uint64_t rawLength = 0, bodyLength = 0;
    if (!getVarint(in, pos, rawLength) || !getVarint(in, pos, bodyLength) || in.size() - pos < 4)
        return std::string("truncated (it ends within its header)");
    uint32_t crc = 0;
    for (int i = 0; i < 4; ++i) crc |= uint32_t(uint8_t(in[pos++])) << (8 * i);
    if (in.size() - pos < bodyLength)
        return "truncated (" + std::to_string(in.size() - pos) + " of its " +
               std::to_string(bodyLength) + " bytes)";
    if (in.size() - pos > bodyLength) return std::string("damaged (bytes after its end)");
    if (rawLength > kMaxReplayRawBytes)
        return std::string("damaged (its body would decode to more than a replay holds)");
    Replay r;
    try {
        // The coder's first byte is always 0 (its carry has nowhere to go).
        if (bodyLength < 5 || in[pos] != 0) throw Damaged{"damaged (its body starts wrong)"};
        Reader rd(in.substr(pos), rawLength);
        fields(rd, r);
        if (rd.left != 0 || ~rd.crc != crc) throw Damaged{"damaged (its checksum is wrong)"};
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
