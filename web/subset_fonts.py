#!/usr/bin/env python3
"""Cuts the game's two fonts down to the glyphs it can show, for the browser build's download.

The glyphs: printable ASCII (every number, score and label the game makes), U+FFFD (what stands in for a
character a text cannot show), and every other character written in the scene files or the sources.

usage: subset_fonts.py SOURCE_ROOT FONT_DIR OUT_DIR
"""
import json
import logging
import pathlib
import sys

from fontTools import subset

FONTS = ("DejaVuSans.ttf", "DejaVuSans-Bold.ttf")


def strings_of(value):
    if isinstance(value, str):
        yield value
    elif isinstance(value, dict):
        for k, v in value.items():
            yield k
            yield from strings_of(v)
    elif isinstance(value, list):
        for v in value:
            yield from strings_of(v)


def glyphs(root):
    chars = {chr(c) for c in range(0x20, 0x7F)} | {"\ufffd"}
    for path in sorted((root / "assets").rglob("*.json")):
        for text in strings_of(json.loads(path.read_text(encoding="utf-8"))):
            chars.update(text)
    for folder in ("src", "app"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                chars.update(c for c in path.read_text(encoding="utf-8", errors="replace") if ord(c) > 0x7E)
    return "".join(sorted(c for c in chars if c.isprintable() or c == " "))


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    root, font_dir, out_dir = (pathlib.Path(a) for a in sys.argv[1:])
    out_dir.mkdir(parents=True, exist_ok=True)
    text = glyphs(root)
    # Tables the subsetter cannot cut (a font tool's own timestamp) are dropped, which is what is wanted here.
    logging.getLogger("fontTools.subset").setLevel(logging.ERROR)
    for name in FONTS:
        options = subset.Options()
        options.layout_features = ["kern", "liga"]
        options.hinting = True
        options.notdef_outline = True
        font = subset.load_font(str(font_dir / name), options)
        subsetter = subset.Subsetter(options)
        subsetter.populate(text=text)
        subsetter.subset(font)
        subset.save_font(font, str(out_dir / name), options)
    print(f"subset_fonts: {len(text)} glyphs in {', '.join(FONTS)}")


if __name__ == "__main__":
    main()
