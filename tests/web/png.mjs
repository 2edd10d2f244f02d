// Reads the PNG pictures the browser's screenshots are: 8 bits a channel, grey, RGB or RGBA, not interlaced.
import zlib from 'node:zlib';

const SIGNATURE = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
const CHANNELS = { 0: 1, 2: 3, 4: 2, 6: 4 };

function paeth(a, b, c) {
  const p = a + b - c;
  const pa = Math.abs(p - a);
  const pb = Math.abs(p - b);
  const pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

export const PNG = {
  /// { width, height, data: RGBA bytes } of a PNG file's bytes.
  decode(bytes) {
    const buf = Buffer.from(bytes);
    if (!buf.subarray(0, 8).equals(SIGNATURE)) {
      throw new Error('not a PNG picture');
    }
    let width = 0;
    let height = 0;
    let channels = 0;
    const idat = [];
    for (let at = 8; at < buf.length;) {
      const length = buf.readUInt32BE(at);
      const type = buf.toString('latin1', at + 4, at + 8);
      const body = buf.subarray(at + 8, at + 8 + length);
      if (type === 'IHDR') {
        width = body.readUInt32BE(0);
        height = body.readUInt32BE(4);
        channels = CHANNELS[body[9]];
        if (body[8] !== 8 || !channels || body[12] !== 0) {
          throw new Error('a PNG picture of a kind not read here');
        }
      } else if (type === 'IDAT') {
        idat.push(body);
      } else if (type === 'IEND') {
        break;
      }
      at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; y++) {
      const filter = raw[y * (stride + 1)];
      const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
      const out = rows.subarray(y * stride, (y + 1) * stride);
      const prev = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
      for (let x = 0; x < stride; x++) {
        const a = x >= channels ? out[x - channels] : 0;
        const b = prev ? prev[x] : 0;
        const c = prev && x >= channels ? prev[x - channels] : 0;
        const v = line[x];
        out[x] = (filter === 0 ? v : filter === 1 ? v + a : filter === 2 ? v + b
          : filter === 3 ? v + ((a + b) >> 1) : v + paeth(a, b, c)) & 0xff;
      }
    }
    const data = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; i++) {
      const s = rows.subarray(i * channels, (i + 1) * channels);
      const grey = channels <= 2;
      data[i * 4] = s[0];
      data[i * 4 + 1] = grey ? s[0] : s[1];
      data[i * 4 + 2] = grey ? s[0] : s[2];
      data[i * 4 + 3] = channels === 4 ? s[3] : channels === 2 ? s[1] : 255;
    }
    return { width, height, data };
  },
};
