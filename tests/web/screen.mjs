// Where the game's virtual points land on the page, and the colours of screenshots there.
import { PNG } from './png.mjs';

/// The canvas's box on the page: the game's 720 x 1280 virtual screen fills it (origin at the centre, y up).
export class Layout {
  constructor(box, deviceScaleFactor) {
    this.box = box;
    this.scale = deviceScaleFactor;
  }

  /// The point on the page, in CSS pixels, under the virtual point `at`.
  cssPoint(at) {
    const k = this.box.width / 720;
    return { x: this.box.left + this.box.width / 2 + at.x * k, y: this.box.top + this.box.height / 2 - at.y * k };
  }

  /// The same point in a screenshot's pixels.
  devicePoint(at) {
    const p = this.cssPoint(at);
    return { x: Math.round(p.x * this.scale), y: Math.round(p.y * this.scale) };
  }
}

/// The colour of a PNG screenshot at a point, averaged over a few pixels around it.
export function pixelAt(pngBytes, at, radius = 2) {
  const image = PNG.decode(pngBytes);
  let r = 0;
  let g = 0;
  let b = 0;
  let n = 0;
  for (let y = at.y - radius; y <= at.y + radius; y++) {
    for (let x = at.x - radius; x <= at.x + radius; x++) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) {
        continue;
      }
      const i = (y * image.width + x) * 4;
      r += image.data[i];
      g += image.data[i + 1];
      b += image.data[i + 2];
      n++;
    }
  }
  return n ? { r: r / n, g: g / n, b: b / n } : { r: -1, g: -1, b: -1 };
}

function distance(a, b) {
  return Math.hypot(a.r - b.r, a.g - b.g, a.b - b.b);
}

/// Whether a colour is near another (the same paint, give or take shading and scaling).
export function looksLike(colour, expected, tolerance = 60) {
  return distance(colour, expected) <= tolerance;
}

/// Whether two colours are plainly different.
export function differs(a, b, threshold = 40) {
  return distance(a, b) > threshold;
}
