/*
 * Decides which text lines get a place in a texture of finished colours, and where. exactTextQuad
 * tests whether a quad copies atlas texels one to one; the texels it reports go to find, which
 * looks the line up by page, texels and colours and packs it onto shelves from its second frame
 * on. When the texture is full, startOver voids the places given out, and find answers false until
 * takeRestart is called. endFrame has to close each frame, because ages and restarts are counted
 * in frames.
 */
#include "platform/render/label_cache.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace chomp {

namespace {

// NaN and infinity fail here, and below 1e7 a float holds whole numbers exactly, so the casts to
// int in exactTextQuad lose nothing.
bool whole(float v) {
    return std::floor(v) == v && std::fabs(v) < 1e7f;
}

// Colours are keyed by their bits, so equality and hash agree: 0.0 and -0.0 make two keys, and a
// NaN still matches itself.
void bitsOf(const Vec4& v, uint32_t out[4]) {
    std::memcpy(out, &v, sizeof(uint32_t) * 4);
}

}  // namespace

bool exactTextQuad(const UiVertex* v, int pageW, int pageH, TexelRect& texels) {
    const UiVertex &bl = v[0], &br = v[1], &tr = v[2], &tl = v[5];
    auto same = [](const UiVertex& a, const UiVertex& b) {
        return a.pos == b.pos && a.uv == b.uv && a.color == b.color && a.outline == b.outline;
    };
    if (!same(v[3], bl) || !same(v[4], tr)) return false;
    for (const UiVertex* c : {&br, &tr, &tl})
        if (c->color != bl.color || c->outline != bl.outline) return false;
    const Vec2 p0 = bl.pos, p1 = tr.pos;
    if (br.pos != Vec2(p1.x, p0.y) || tl.pos != Vec2(p0.x, p1.y)) return false;
    // uv's v counts from the picture's top: the top edge (p1.y) shows the first row.
    const Vec2 t0 = Vec2(tl.uv.x * float(pageW), tl.uv.y * float(pageH));
    const Vec2 t1 = Vec2(br.uv.x * float(pageW), br.uv.y * float(pageH));
    if (bl.uv != Vec2(tl.uv.x, br.uv.y) || tr.uv != Vec2(br.uv.x, tl.uv.y)) return false;
    for (float f : {p0.x, p0.y, p1.x, p1.y, t0.x, t0.y, t1.x, t1.y})
        if (!whole(f)) return false;
    // On a page 256 wide, a quad 64 pixels wide whose uv.x runs from 0.25 to 0.5 shows texels 64
    // to 128, also 64, and passes.
    if (t1.x - t0.x != p1.x - p0.x || t1.y - t0.y != p1.y - p0.y) return false;
    if (p1.x <= p0.x || p1.y <= p0.y || t0.x < 0 || t0.y < 0 || t1.x > float(pageW) ||
        t1.y > float(pageH))
        return false;
    texels = {int(t0.x), int(t0.y), int(t1.x - t0.x), int(t1.y - t0.y)};
    return true;
}

size_t LabelCache::KeyHash::operator()(const Key& k) const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](uint64_t x) { h = (h ^ x) * 1099511628211ull; };
    mix(uint64_t(reinterpret_cast<uintptr_t>(k.page)));
    mix(k.rewrites);
    mix(uint64_t(uint32_t(k.x)) | uint64_t(uint32_t(k.y)) << 32);
    mix(uint64_t(uint32_t(k.w)) | uint64_t(uint32_t(k.h)) << 32);
    for (int i = 0; i < 4; ++i) mix(uint64_t(k.color[i]) | uint64_t(k.outline[i]) << 32);
    return size_t(h ^ h >> 29);
}

bool LabelCache::find(const PicturePtr& page, const TexelRect& texels, const Vec4& color,
                      const Vec4& outline, Place& out) {
    if (!page || restarted_) return false;
    Key k{page.get(), page->rewrites, texels.x, texels.y, texels.w, texels.h, {}, {}};
    bitsOf(color, k.color);
    bitsOf(outline, k.outline);
    auto [it, added] = entries_.try_emplace(k);
    Entry& e = it->second;
    if (!added && e.owner.lock() != page) {
        e = Entry{};
        added = true;
    }
    if (added) {
        e.owner = page;
        e.first = frame_;
    }
    e.seen = frame_;
    if (e.x >= 0) {
        out = {e.x, e.y, false};
        return true;
    }
    // Kept from its second frame on: what is drawn once (a colour fading) is not worth it.
    if (e.first == frame_ || !place(texels.w, texels.h, e.x, e.y)) return false;
    out = {e.x, e.y, true};
    return true;
}

bool LabelCache::place(int w, int h, int& x, int& y) {
    if (w + 1 > kWidth || h + 1 > kMaxHeight) return false;
    // One texel stays free between lines: after a 100 x 20 line at (1, 1), the next goes to (102,
    // 1), or to (1, 22) on a new shelf.
    if (shelfX_ + w + 1 > kWidth) {
        shelfY_ += shelfH_ + 1;
        shelfX_ = 0;
        shelfH_ = 0;
    }
    if (shelfY_ + h + 1 > height_) {
        // Everything goes in again, the frame's lines first (see takeRestart).
        if (height_ < kMaxHeight)
            startOver(height_ * 2);
        else if (frame_ - lastRestart_ >= kRestartEvery)
            startOver(height_);
        return false;
    }
    x = shelfX_ + 1;
    y = shelfY_ + 1;
    shelfX_ += w + 1;
    shelfH_ = std::max(shelfH_, h);
    return true;
}

void LabelCache::startOver(int height) {
    height_ = height;
    shelfX_ = shelfY_ = shelfH_ = 0;
    // Entries keep their first frame, so known lines are placed again as soon as they are asked
    // for.
    for (auto& [k, e] : entries_) e.x = -1;
    lastRestart_ = frame_;
    restarted_ = true;
}

void LabelCache::endFrame() {
    // The texels of an erased entry are not reused until the next startOver.
    if (++frame_ % 60 != 0) return;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = frame_ - it->second.seen > 60 || it->second.owner.expired() ? entries_.erase(it)
                                                                         : std::next(it);
}

}  // namespace chomp
