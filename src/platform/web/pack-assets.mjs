// Copies the assets the browser build packs into chomp.data, smaller where it costs nothing:
// pictures keep their pixels but are stored as compactly as PNG allows (the generators'
// encoder writes RGBA and deflates lightly).
//   node pack-assets.mjs ASSETS-DIR OUT-DIR
// Leaves out assets/web (the page's icons, files of the site).
import { mkdirSync, readFileSync, readdirSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { deflateSync, inflateSync } from 'node:zlib';

const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
const crc32 = bytes => {
  let c = -1;
  for (const b of bytes) c = CRC[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
};
const chunk = (type, data) => {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, 'latin1');
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
};

const paeth = (a, b, c) => {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
};

// The rows of filtered image data back to pixels (`bpp` bytes a pixel, `stride` a row).
function unfilter(data, height, stride, bpp) {
  const out = Buffer.alloc(height * stride);
  for (let y = 0; y < height; ++y) {
    const type = data[y * (stride + 1)];
    const row = data.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const o = y * stride, up = o - stride;
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? out[o + x - bpp] : 0, b = y ? out[up + x] : 0, c = y && x >= bpp ? out[up + x - bpp] : 0;
      const pred = type === 0 ? 0 : type === 1 ? a : type === 2 ? b : type === 3 ? (a + b) >> 1 : type === 4 ? paeth(a, b, c) : NaN;
      if (Number.isNaN(pred)) throw new Error('bad filter');
      out[o + x] = (row[x] + pred) & 0xff;
    }
  }
  return out;
}

// Pixels to filtered rows: one filter for every row (0 to 4), or -1 for each row the one with
// the least sum of magnitudes (the usual choice).
function filter(px, height, stride, bpp, only) {
  const out = Buffer.alloc(height * (stride + 1));
  const trial = Buffer.alloc(stride);
  for (let y = 0; y < height; ++y) {
    const o = y * stride, up = o - stride;
    let best = -1, bestCost = Infinity;
    for (let type = only < 0 ? 0 : only; type <= (only < 0 ? 4 : only); ++type) {
      let cost = 0;
      for (let x = 0; x < stride; ++x) {
        const a = x >= bpp ? px[o + x - bpp] : 0, b = y ? px[up + x] : 0, c = y && x >= bpp ? px[up + x - bpp] : 0;
        const pred = type === 0 ? 0 : type === 1 ? a : type === 2 ? b : type === 3 ? (a + b) >> 1 : paeth(a, b, c);
        const v = (px[o + x] - pred) & 0xff;
        trial[x] = v;
        cost += v < 128 ? v : 256 - v;
      }
      if (cost < bestCost) {
        bestCost = cost;
        best = type;
        out[y * (stride + 1)] = type;
        trial.copy(out, y * (stride + 1) + 1);
      }
    }
  }
  return out;
}

// The same picture, smaller: stored with a palette where it has 256 colours or fewer, as RGB
// where it is opaque, its rows filtered and deflated at zlib's best. The game reads every
// picture as RGBA, so the pixels it gets are the same. Anything other than the 8-bit RGB(A)
// PNGs the generators write comes back as it was, and so does a picture that would not shrink.
export function recompressPng(png) {
  const SIGNATURE = '89504e470d0a1a0a';
  if (png.length < 33 || png.subarray(0, 8).toString('hex') !== SIGNATURE) return png;
  const idat = [];
  let at = 8, header = null, ended = false;
  while (at + 12 <= png.length) {
    const n = png.readUInt32BE(at);
    const type = png.subarray(at + 4, at + 8).toString('latin1');
    if (at + 12 + n > png.length) return png;
    const data = png.subarray(at + 8, at + 8 + n);
    if (type === 'IHDR') header = data;
    else if (type === 'IDAT') idat.push(data);
    else if (type === 'IEND') { ended = true; break; }
    else if (type !== 'tEXt' && type !== 'zTXt' && type !== 'iTXt') return png;  // colour chunks
    at += 12 + n;
  }
  if (!ended || !header || !idat.length) return png;
  const width = header.readUInt32BE(0), height = header.readUInt32BE(4);
  const [depth, colour, , , interlace] = header.subarray(8, 13);
  if (depth !== 8 || interlace !== 0 || (colour !== 6 && colour !== 2)) return png;
  const bpp = colour === 6 ? 4 : 3;
  let px;
  try { px = unfilter(inflateSync(Buffer.concat(idat)), height, width * bpp, bpp); } catch { return png; }
  // RGBA, whatever it was.
  const n = width * height;
  const rgba = Buffer.alloc(n * 4);
  for (let i = 0; i < n; ++i) {
    rgba[i * 4] = px[i * bpp]; rgba[i * 4 + 1] = px[i * bpp + 1]; rgba[i * 4 + 2] = px[i * bpp + 2];
    rgba[i * 4 + 3] = bpp === 4 ? px[i * 4 + 3] : 255;
  }
  const colours = new Map();
  let opaque = true;
  for (let i = 0; i < n && colours.size <= 256; ++i) {
    const c = rgba.readUInt32BE(i * 4);
    if (!colours.has(c)) colours.set(c, colours.size);
    if (rgba[i * 4 + 3] !== 255) opaque = false;
  }
  for (let i = 0; opaque && i < n; ++i) if (rgba[i * 4 + 3] !== 255) opaque = false;
  const ihdr = (type) => {
    const h = Buffer.from(header);
    h[9] = type;
    return chunk('IHDR', h);
  };
  const encode = (pixels, stride, pixelBytes, only) =>
    deflateSync(filter(pixels, height, stride, pixelBytes, only), { level: 9, memLevel: 9 });
  const candidates = [];
  if (colours.size <= 256) {
    // Colours by first use; transparent ones first, so tRNS stays short.
    const order = [...colours.keys()].sort((a, b) => ((a & 0xff) === 255) - ((b & 0xff) === 255) || colours.get(a) - colours.get(b));
    const index = new Map(order.map((c, i) => [c, i]));
    const plte = Buffer.alloc(order.length * 3), trns = [];
    order.forEach((c, i) => {
      plte[i * 3] = c >>> 24; plte[i * 3 + 1] = (c >>> 16) & 0xff; plte[i * 3 + 2] = (c >>> 8) & 0xff;
      if ((c & 0xff) !== 255) trns.push(c & 0xff);
    });
    const idx = Buffer.alloc(n);
    for (let i = 0; i < n; ++i) idx[i] = index.get(rgba.readUInt32BE(i * 4));
    const head = [ihdr(3), chunk('PLTE', plte), ...(trns.length ? [chunk('tRNS', Buffer.from(trns))] : [])];
    for (const only of [0, -1]) candidates.push([...head, chunk('IDAT', encode(idx, width, 1, only))]);
  } else if (opaque) {
    const rgb = Buffer.alloc(n * 3);
    for (let i = 0; i < n; ++i) rgba.copy(rgb, i * 3, i * 4, i * 4 + 3);
    for (const only of [-1, 0, 1, 2, 4]) candidates.push([ihdr(2), chunk('IDAT', encode(rgb, width * 3, 3, only))]);
  } else {
    for (const only of [-1, 0, 1, 2, 4]) candidates.push([ihdr(6), chunk('IDAT', encode(rgba, width * 4, 4, only))]);
  }
  let best = png;
  for (const parts of candidates) {
    const out = Buffer.concat([png.subarray(0, 8), ...parts, chunk('IEND', Buffer.alloc(0))]);
    if (out.length < best.length) best = out;
  }
  return best;
}

function copyTree(from, to, skip) {
  for (const name of readdirSync(from).sort()) {
    const src = join(from, name), dst = join(to, name);
    if (skip(src)) continue;
    if (statSync(src).isDirectory()) {
      mkdirSync(dst, { recursive: true });
      copyTree(src, dst, skip);
    } else {
      const bytes = readFileSync(src);
      writeFileSync(dst, name.endsWith('.png') ? recompressPng(bytes) : bytes);
    }
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [assets, out] = process.argv.slice(2);
  if (!assets || !out) {
    console.error('usage: node pack-assets.mjs ASSETS-DIR OUT-DIR');
    process.exit(2);
  }
  rmSync(out, { recursive: true, force: true });
  mkdirSync(out, { recursive: true });
  copyTree(assets, out, p => relative(assets, p) === 'web');
}
