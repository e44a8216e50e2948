// The browser's text stack: its 2D canvas shapes and lays out a line (bidirectional, with the
// system's fonts after the game's own for what it lacks, CJK and emoji included) and draws it;
// the pixels come back into the same atlas the desktop fills. The game's font is handed to the
// page as a FontFace from the packed assets.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <cmath>
#include <fstream>

#include "platform/ui/text_segment.hpp"
#include "platform/ui/text_shaper.hpp"
#include "platform/ui/utf8.hpp"

namespace chomp {

namespace {

EM_JS(void, chomp_text_font, (const char* file, int bold), {
    if (!Module.chompText) {
        const c = document.createElement("canvas");
        Module.chompText = {canvas: c, ctx: c.getContext("2d", {willReadFrequently: true}), epoch: 0};
    }
    try {
        const data = FS.readFile(UTF8ToString(file));
        const face = new FontFace("ChompSans", data, {weight: bold ? "bold" : "normal"});
        document.fonts.add(face);
        face.load().then(function() { Module.chompText.epoch++; });
    } catch (e) {
        console.warn("the game's font could not be given to the page: " + e);
    }
});

EM_JS(int, chomp_text_epoch, (), { return Module.chompText ? Module.chompText.epoch : 0; });

// Lays the line out (and draws it when pixels is set); writes the advance (in 1/64 pixel),
// the direction and the image's box to info[0..5]. Carets: the advance of each start given.
EM_JS(void, chomp_text_shape,
      (const char* text, int len, int bold, int px, int quarters, int pixels, const int* starts,
       int nstarts, int* info, float* carets),
      {
          const T = Module.chompText;
          const ctx = T.ctx;
          const s = UTF8ToString(text, len);
          // Backslashes do not survive the way here whole: the patterns are built with one.
          const B = String.fromCharCode(92);
          const firstStrong = s.match(new RegExp(B + "p{L}", "u"));
          const rtlScripts = ["Hebrew", "Arabic", "Syriac", "Thaana", "Nko", "Adlam", "Samaritan",
                              "Mandaic", "Hanifi_Rohingya"];
          const rtl = !!firstStrong &&
                      new RegExp("[" + rtlScripts.map(function(n) { return B + "p{Script=" + n + "}"; }).join("") + "]", "u")
                          .test(firstStrong[0]);
          const font = (bold ? "bold " : "") + px + "px ChompSans, sans-serif";
          const setUp = function() {
              ctx.font = font;
              ctx.direction = rtl ? "rtl" : "ltr";
              ctx.textAlign = "left";
              ctx.textBaseline = "alphabetic";
          };
          setUp();
          const m = ctx.measureText(s);
          HEAP32[info >> 2] = Math.round(m.width * 64);
          HEAP32[(info >> 2) + 1] = rtl ? 1 : 0;
          const bytes = new TextEncoder().encode(s);
          for (let k = 0; k < nstarts; ++k) {
              const at = HEAP32[(starts >> 2) + k];
              const w = at <= 0 ? 0 : at >= bytes.length ? m.width
                        : ctx.measureText(new TextDecoder().decode(bytes.subarray(0, at))).width;
              HEAPF32[(carets >> 2) + k] = rtl ? m.width - w : w;
          }
          if (!pixels) return;
          const pad = (quarters > 0 ? Math.ceil(quarters / 4) : 0) + 1;
          const left = -Math.ceil(m.actualBoundingBoxLeft) - pad;
          const top = -Math.ceil(m.actualBoundingBoxAscent) - pad;
          const w = Math.max(1, Math.ceil(m.actualBoundingBoxRight) - left + pad);
          const h = Math.max(1, Math.ceil(m.actualBoundingBoxDescent) - top + pad);
          if (T.canvas.width < w || T.canvas.height < h) {
              T.canvas.width = Math.max(T.canvas.width, w);
              T.canvas.height = Math.max(T.canvas.height, h);
              setUp();
          }
          ctx.fillStyle = "#fff";
          ctx.strokeStyle = "#fff";
          ctx.clearRect(0, 0, w, h);
          ctx.fillText(s, -left, -top);
          T.fill = ctx.getImageData(0, 0, w, h).data;
          T.outline = null;
          if (quarters > 0) {
              ctx.clearRect(0, 0, w, h);
              ctx.lineWidth = quarters / 2;
              ctx.lineJoin = "round";
              ctx.strokeText(s, -left, -top);
              ctx.fillText(s, -left, -top);
              T.outline = ctx.getImageData(0, 0, w, h).data;
          }
          HEAP32[(info >> 2) + 2] = left;
          HEAP32[(info >> 2) + 3] = top;
          HEAP32[(info >> 2) + 4] = w;
          HEAP32[(info >> 2) + 5] = h;
      });

// Copies the last drawn line out: white pixels are the text's own (its colour comes later),
// others (emoji) keep theirs. Returns whether any kept its colour.
EM_JS(int, chomp_text_pixels, (uint8_t* fill, uint8_t* outline, uint8_t* colour, int n), {
    const T = Module.chompText;
    let coloured = 0;
    for (let i = 0; i < n; ++i) {
        const r = T.fill[i * 4], g = T.fill[i * 4 + 1], b = T.fill[i * 4 + 2], a = T.fill[i * 4 + 3];
        if (a > 0 && (r < 245 || g < 245 || b < 245)) {
            HEAPU8.set([r, g, b, a], colour + i * 4);
            coloured = 1;
        } else {
            HEAPU8[fill + i] = a;
        }
        if (T.outline) {
            const o = T.outline[i * 4 + 3];
            HEAPU8[outline + i * 2] = o;
            HEAPU8[outline + i * 2 + 1] = o ? 31 : 0;
        }
    }
    return coloured;
});

// The font's vertical metrics from its own tables (hhea, head), as the desktop reads them.
struct FileMetrics {
    float ascent = 0.928f, descent = -0.236f, lineHeight = 1.164f;  // per em
    void read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> d((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto u16 = [&](size_t at) { return at + 2 <= d.size() ? uint16_t(d[at] << 8 | d[at + 1]) : 0; };
        auto u32 = [&](size_t at) { return uint32_t(u16(at)) << 16 | u16(at + 2); };
        size_t hhea = 0, head = 0;
        for (size_t t = 0, n = u16(4); t < n; ++t) {
            size_t rec = 12 + t * 16;
            uint32_t tag = u32(rec), off = u32(rec + 8);
            if (tag == 0x68686561) hhea = off;
            if (tag == 0x68656164) head = off;
        }
        float em = head ? float(u16(head + 18)) : 0;
        if (!hhea || em <= 0) return;
        ascent = float(int16_t(u16(hhea + 4))) / em;
        descent = float(int16_t(u16(hhea + 6))) / em;
        lineHeight = ascent - descent + float(int16_t(u16(hhea + 8))) / em;
    }
};

class WebShaper final : public TextShaper {
public:
    bool load(const std::string& regular, const std::string& bold) override {
        if (!std::ifstream(regular)) return false;
        regular_.read(regular);
        bold_ = regular_;
        chomp_text_font(regular.c_str(), 0);
        if (!bold.empty() && std::ifstream(bold)) {
            bold_.read(bold);
            chomp_text_font(bold.c_str(), 1);
        }
        return true;
    }
    Metrics metrics(bool bold, float px) const override {
        const FileMetrics& m = bold ? bold_ : regular_;
        return {m.ascent * px, m.descent * px, m.lineHeight * px};
    }
    uint64_t epoch() const override { return uint64_t(chomp_text_epoch()); }

    void shape(std::string_view in, bool bold, int px, int quarters, bool pixels,
               ShapedLine& out) override {
        out = ShapedLine{};
        const std::string line = utf8::oneLine(in);
        std::vector<int> starts;
        for (size_t b : graphemes::bounds(line)) {
            out.bounds.push_back(uint32_t(b));
            starts.push_back(int(b));
        }
        // Long lines are no field's: their carets are not measured one by one.
        const bool measure = starts.size() <= 65;
        out.carets.assign(starts.size(), 0);
        int info[6] = {0, 0, 0, 0, 0, 0};
        chomp_text_shape(line.data(), int(line.size()), bold, px, quarters, pixels, starts.data(),
                         measure ? int(starts.size()) : 0, info, out.carets.data());
        out.width = float(info[0]) / 64;
        out.rtl = info[1] != 0;
        if (!measure)
            for (size_t k = 0; k < starts.size(); ++k) {
                float f = line.empty() ? 0 : float(starts[k]) / float(line.size()) * out.width;
                out.carets[k] = out.rtl ? out.width - f : f;
            }
        if (!pixels || line.empty()) return;
        out.left = info[2];
        out.top = info[3];
        out.w = info[4];
        out.h = info[5];
        size_t area = size_t(out.w) * size_t(out.h);
        out.fill.assign(area, 0);
        out.outline.assign(quarters > 0 ? area * 2 : 0, 0);
        out.colour.assign(area * 4, 0);
        if (!chomp_text_pixels(out.fill.data(), out.outline.data(), out.colour.data(), int(area)))
            out.colour.clear();
    }

private:
    FileMetrics regular_, bold_;
};

}  // namespace

std::unique_ptr<TextShaper> makeTextShaper() {
    return std::make_unique<WebShaper>();
}

}  // namespace chomp
#endif
