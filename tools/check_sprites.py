#!/usr/bin/env python3
"""Checks the SVG sprites against the sizes the game expects and the features its rasteriser understands.

Usage: python3 tools/check_sprites.py [sprite_folder]   (default: assets/sprites next to this tool)
Exits 1 and lists every problem found; exits 0 when all sprites are fine.
"""

import os
import re
import sys
import xml.etree.ElementTree as ET

SVG_NS = "http://www.w3.org/2000/svg"

# Native size of every sprite in screen pixels. The game places sprites by these sizes, so a file that drifts
# from them shows up misplaced or stretched.
VEHICLE = (160, 240)
ICON = (80, 80)
FULL_SCREEN = (720, 1280)
CINE_PANEL = (600, 300)

# SvgLimits::kMaxDrawCost of the loader.
MAX_DRAW_COST = 4e8

EXPECTED = {
    "boat_wreck": (180, 240),
    "icerock": (150, 150),
    "mine": (140, 140),
    "Island": (180, 160),
    "Chika_buoy": (110, 150),
    "Cruban_buoy": (110, 150),
    "sharkFin": (140, 140),
    "jamesbond_island": (170, 170),
    "fuel_can": (110, 130),
    "fuel_can_2": (110, 130),
    "fuel_can_3": (110, 130),
    "cloud_tile": (1024, 260),
    "tire": (90, 90),
    "rock_big": (120, 100),
    "tree_two": (110, 150),
    "plant": (80, 80),
    "heart": (64, 58),
    "armour_bar": (28, 56),
    "shield": (96, 110),
    "meter_frame": (440, 56),
    "meter_fill": (420, 36),
    "meter_fill_low": (420, 36),
    "meter_icon": (64, 64),
    "meter_icon_worried": (64, 64),
    "coin": (56, 56),
    "hud_plate": (300, 64),
    "button_blue": (360, 110),
    "button_green": (360, 110),
    "button_red": (360, 110),
    "button_grey": (360, 110),
    "button_round": (140, 140),
    "lane_left": (150, 150),
    "lane_right": (150, 150),
    "tick": (64, 64),
    "snowflake_mark": (120, 120),
    "panel": (620, 860),
    "panel_small": (580, 440),
    "title_logo": (640, 300),
    "loading_frame": (500, 44),
    "loading_fill": (480, 28),
    "store_card": (200, 260),
    "guide_hand": (120, 140),
    "effect_burst": (220, 220),
    "effect_burst_2": (220, 220),
    "effect_burst_3": (220, 220),
    "smoke": (160, 160),
    "flame": (40, 80),
    "flame_2": (40, 80),
    "flame_3": (40, 80),
    "sparkle": (160, 160),
    "confetti": (360, 360),
    "cine_panel_1": CINE_PANEL,
    "cine_panel_2": CINE_PANEL,
    "cine_panel_3": CINE_PANEL,
    "cine_panel_4": CINE_PANEL,
    "cine_banner": (420, 110),
}
for _n in range(1, 7):
    for _suffix in ("", "_left", "_right"):
        EXPECTED[f"boat{_n}{_suffix}"] = VEHICLE
for _v in range(3):
    for _layer in ("bg_back", "bg2", "bg1"):
        EXPECTED[f"{_layer}_{_v}"] = FULL_SCREEN
for _icon in ("pause", "play", "restart", "home", "store", "settings", "star", "trophy", "share", "info", "back",
              "close", "quit", "sound_on", "sound_off", "vibrate", "lock", "noads", "unlock_all"):
    EXPECTED[f"icon_{_icon}"] = ICON

SIZE_SOFT_LIMIT = 6 * 1024
SIZE_HARD_LIMIT = 40 * 1024
# Full-screen layers and wide strips carry much more detail; they only have to stay under the hard limit.
LARGE_ALLOWED = re.compile(r"^(bg_back_|bg1_|bg2_|cloud_tile|cine_panel_)")

ALLOWED_ELEMENTS = {
    "svg", "g", "defs", "path", "rect", "circle", "ellipse", "line", "polyline", "polygon",
    "linearGradient", "radialGradient", "stop",
}
# Named so the message can say why, rather than just "not allowed".
KNOWN_UNSUPPORTED = {
    "text": "text is drawn by the game with its font", "tspan": "text is drawn by the game with its font",
    "filter": "filters are ignored by the loader", "clipPath": "clipping is ignored by the loader",
    "mask": "masks are ignored by the loader", "use": "<use> is not resolved by the loader",
    "image": "embedded images are not loaded", "symbol": "<symbol> is not resolved by the loader",
    "style": "keep styling in inline attributes", "pattern": "patterns are not supported",
    "foreignObject": "foreign content is not supported", "marker": "markers are not supported",
}
FORBIDDEN_ATTRIBUTES = {"filter", "clip-path", "mask", "gradientTransform", "href", "patternTransform"}
COLOUR_PROPERTIES = {"fill", "stroke", "stop-color", "color", "flood-color", "lighting-color"}
OPACITY_PROPERTIES = {"opacity", "fill-opacity", "stroke-opacity", "stop-opacity"}
GRADIENT_COORDS = {"x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy", "fr"}
SHAPES = {"path", "rect", "circle", "ellipse", "line", "polyline", "polygon"}

HEX_COLOUR = re.compile(r"^#(?:[0-9a-fA-F]{3}|[0-9a-fA-F]{6})$")
URL_REF = re.compile(r"^url\(#([A-Za-z_][\w.-]*)\)$")
NUMBER = re.compile(r"^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$")
PERCENT = re.compile(r"^[+-]?(?:\d+\.?\d*|\.\d+)%$")
PATH_LETTERS = set("MmLlHhVvCcSsQqTtAaZz")
TRANSFORM_ITEM = re.compile(r"\s*([A-Za-z]+)\s*\(([^)]*)\)\s*,?")
ALLOWED_TRANSFORMS = {"translate", "rotate", "scale", "matrix"}


def local_name(tag):
    if tag.startswith("{"):
        ns, name = tag[1:].split("}", 1)
        return ns, name
    return "", tag


def parse_style(style):
    props = {}
    for item in style.split(";"):
        if not item.strip():
            continue
        if ":" not in item:
            raise ValueError(f"malformed style item '{item.strip()}'")
        key, value = item.split(":", 1)
        props[key.strip()] = value.strip()
    return props


def check_colour(value, gradient_ids):
    value = value.strip()
    if value in ("none", "black", "white") or HEX_COLOUR.match(value):
        return None
    ref = URL_REF.match(value)
    if ref:
        if ref.group(1) not in gradient_ids:
            return f"refers to missing gradient '#{ref.group(1)}'"
        return None
    return f"colour '{value}' is not #rgb/#rrggbb, black, white, none or url(#gradient)"


def check_transform(value):
    pos = 0
    value = value.strip()
    while pos < len(value):
        m = TRANSFORM_ITEM.match(value, pos)
        if not m:
            return f"cannot read transform '{value}'"
        if m.group(1) not in ALLOWED_TRANSFORMS:
            return f"transform '{m.group(1)}' is not supported (only translate/rotate/scale/matrix)"
        args = [a for a in re.split(r"[\s,]+", m.group(2).strip()) if a]
        if not all(NUMBER.match(a) for a in args):
            return f"transform '{m.group(0).strip()}' has a non-numeric argument"
        pos = m.end()
    return None


def check_element(el, where, gradient_ids, problems):
    ns, name = local_name(el.tag)
    if ns != SVG_NS:
        problems.append(f"{where}: element '{el.tag}' is not in the SVG namespace")
        return
    if name not in ALLOWED_ELEMENTS:
        reason = KNOWN_UNSUPPORTED.get(name, "not understood by the loader")
        problems.append(f"{where}: <{name}> is forbidden ({reason})")

    props = {}
    for attr, value in el.attrib.items():
        attr_ns, attr_name = local_name(attr)
        if attr_ns and attr_ns != SVG_NS:
            if attr_name == "href":
                problems.append(f"{where}: <{name}> uses href (references are not resolved by the loader)")
            continue
        props[attr_name] = value
    if "style" in props:
        try:
            props.update(parse_style(props.pop("style")))
        except ValueError as err:
            problems.append(f"{where}: <{name}> {err}")

    for prop, value in props.items():
        if prop in FORBIDDEN_ATTRIBUTES:
            problems.append(f"{where}: <{name}> uses '{prop}', which the loader ignores")
        elif prop in COLOUR_PROPERTIES:
            msg = check_colour(value, gradient_ids)
            if msg:
                problems.append(f"{where}: <{name}> {prop}: {msg}")
        elif prop in OPACITY_PROPERTIES:
            if not NUMBER.match(value.strip()) or not 0.0 <= float(value) <= 1.0:
                problems.append(f"{where}: <{name}> {prop}='{value}' must be a number from 0 to 1")
        elif prop == "transform":
            msg = check_transform(value)
            if msg:
                problems.append(f"{where}: <{name}> {msg}")

    if name == "g" and "opacity" in props:
        problems.append(f"{where}: <g> has opacity; the loader applies it per child, put it on single shapes")

    if name in ("linearGradient", "radialGradient"):
        user_space = props.get("gradientUnits") == "userSpaceOnUse"
        for coord in GRADIENT_COORDS & props.keys():
            value = props[coord].strip()
            if user_space:
                if not NUMBER.match(value):
                    problems.append(f"{where}: <{name}> {coord}='{value}' must be an absolute number "
                                    "with gradientUnits=userSpaceOnUse")
            elif not PERCENT.match(value):
                problems.append(f"{where}: <{name}> {coord}='{value}' must be a percentage (e.g. '50%') "
                                "unless gradientUnits=userSpaceOnUse")
        if not any(local_name(c.tag)[1] == "stop" for c in el):
            problems.append(f"{where}: <{name}> has no stops")

    if name == "stop":
        offset = props.get("offset", "").strip()
        if not (PERCENT.match(offset) or (NUMBER.match(offset) and 0.0 <= float(offset) <= 1.0)):
            problems.append(f"{where}: <stop> offset='{offset}' is not a percentage or a number from 0 to 1")

    if name == "path":
        d = props.get("d", "")
        letters = {c for c in d if c.isalpha() and c not in "eE"}
        bad = letters - PATH_LETTERS
        if bad:
            problems.append(f"{where}: <path> uses unknown commands {''.join(sorted(bad))}")
        if not d.strip():
            problems.append(f"{where}: <path> has no data")

    if name in SHAPES and "fill-rule" in props and props["fill-rule"] not in ("evenodd", "nonzero"):
        problems.append(f"{where}: <{name}> fill-rule='{props['fill-rule']}' is not understood")

    for child in el:
        check_element(child, where, gradient_ids, problems)


def check_file(path, name, problems, warnings):
    where = os.path.basename(path)
    try:
        tree = ET.parse(path)
    except ET.ParseError as err:
        problems.append(f"{where}: not well-formed XML ({err})")
        return
    root = tree.getroot()
    ns, tag = local_name(root.tag)
    if ns != SVG_NS or tag != "svg":
        problems.append(f"{where}: root element must be <svg xmlns=\"{SVG_NS}\">")
        return

    width, height = root.get("width"), root.get("height")
    if width is None or height is None:
        problems.append(f"{where}: <svg> needs width and height attributes")
    elif not (width.isdigit() and height.isdigit()):
        problems.append(f"{where}: width/height must be plain pixel integers, got '{width}' x '{height}'")
    else:
        w, h = int(width), int(height)
        expected = EXPECTED.get(name)
        if expected and (w, h) != expected:
            problems.append(f"{where}: size is {w}x{h}, the game expects {expected[0]}x{expected[1]}")
        view_box = (root.get("viewBox") or "").split()
        if view_box != ["0", "0", str(w), str(h)]:
            problems.append(f"{where}: viewBox must be '0 0 {w} {h}', got '{root.get('viewBox')}'")

    gradient_ids = {el.get("id") for el in root.iter()
                    if local_name(el.tag)[1] in ("linearGradient", "radialGradient") and el.get("id")}
    ids = [el.get("id") for el in root.iter() if el.get("id")]
    for dup in sorted({i for i in ids if ids.count(i) > 1}):
        problems.append(f"{where}: id '{dup}' is used more than once")
    check_element(root, where, gradient_ids, problems)

    # The loader's bound on the decoder's time: elements (every '<') times the picture's pixels.
    if width and height and width.isdigit() and height.isdigit():
        with open(path, encoding="utf-8", errors="replace") as f:
            elements = f.read().count("<")
        cost = elements * int(width) * int(height)
        if cost > MAX_DRAW_COST:
            problems.append(f"{where}: {elements} elements over {width} x {height} pixels cost {cost:.3g} to draw, "
                            f"over the loader's {MAX_DRAW_COST:.3g}")

    size = os.path.getsize(path)
    if size > SIZE_HARD_LIMIT:
        problems.append(f"{where}: {size} bytes, over the {SIZE_HARD_LIMIT} byte limit")
    elif size > SIZE_SOFT_LIMIT and not LARGE_ALLOWED.match(name):
        warnings.append(f"{where}: {size} bytes, larger than the usual {SIZE_SOFT_LIMIT} bytes for a sprite")


def main(argv):
    folder = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                        os.pardir, "assets", "sprites")
    folder = os.path.normpath(folder)
    if not os.path.isdir(folder):
        print(f"check_sprites: no sprite folder at '{folder}'", file=sys.stderr)
        return 1
    problems, warnings = [], []
    present = {f[:-4] for f in os.listdir(folder) if f.endswith(".svg")}
    for name in sorted(EXPECTED.keys() - present):
        problems.append(f"{name}.svg: missing")
    for name in sorted(present - EXPECTED.keys()):
        problems.append(f"{name}.svg: not a sprite the game knows; add it to the size table or remove it")
    for name in sorted(present):
        check_file(os.path.join(folder, name + ".svg"), name, problems, warnings)

    readme = os.path.join(folder, "README.md")
    if os.path.isfile(readme):
        with open(readme, encoding="utf-8") as fh:
            listed = set(re.findall(r"`([A-Za-z0-9_]+)`", fh.read()))
        for name in sorted(present - listed):
            problems.append(f"README.md: sprite '{name}' is not described")
    else:
        problems.append("README.md: missing (palette, conventions and the sprite table live there)")

    for w in warnings:
        print(f"warning: {w}")
    for p in problems:
        print(f"error: {p}", file=sys.stderr)
    if problems:
        print(f"check_sprites: {len(problems)} problem(s) in {folder}", file=sys.stderr)
        return 1
    print(f"check_sprites: {len(present)} sprites OK")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
