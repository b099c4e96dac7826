#!/usr/bin/python3
"""The layered export read back by readers written from the file layouts.

Runs the headless app on a knight (layered-knight.brastel: every slot filled,
a turned shoulder, turned and sized jewels), mirrored and turned in preview,
saves its picture and its layers from the share sheet, then:
  - opens each .ora as OpenRaster says: "mimetype" first and stored, holding
    "image/openraster"; every layer of stack.xml present as a PNG; the shown
    layers composited bottom to top with src-over give the app's own picture
    of the same design (transparent, or with its background) within 1 per
    channel, at 1 x, 2 x and 4 x (drawn in bands), the whole screen and the
    figure alone;
  - composites the PNG zip by its layers.json to the same picture, and
    imports its design file in a second app to the identical design;
  - draws a contact sheet of one export's layers (--contact-sheet PATH keeps
    a copy, e.g. docs/screenshots/layers.png).

Colours are compared premultiplied by their alpha (a colour under alpha 0
is no colour at all). The renderer blends in 8 bits, truncating, so the
layers are composited in the same 8-bit src-over: that must give the app's
picture within 1. A floating-point src-over differs from it by the
renderer's rounding, a few units where many translucent edges stack; it is
held within 3.

Uses Debian's python3 with python3-numpy and python3-pil.
"""
import argparse
import io
import json
import os
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

import numpy as np
from PIL import Image, ImageDraw, ImageFont

SCREEN = (540, 960)
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"

# The exports the session makes: (name, size, area, background). "clear"
# cases are taken with the transparent background, "with" with a pattern.
CASES = [
    ("clear-1x", 1, "Screen", "clear"),
    ("clear-2x", 2, "Screen", "clear"),
    ("clear-figure-2x", 2, "Figure", "clear"),
    # Drawn in bands, as the picture is at this size.
    ("clear-4x", 4, "Screen", "clear"),
    ("with-1x", 1, "Screen", "with"),
]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
        print("FAIL:", what)
    return ok


def session_script():
    """The first session: a design, then each case's picture and layers."""
    lines = ["wait 0.5", "tap onStart", "wait 0.5", "tap onTtrSkip", "wait 0.5",
             "tap obj_loginBonusPanel/hidePanl"]
    # A knight from the dice with every slot filled, the left shoulder
    # turned, and four jewels turned and sized.
    # A loaded design shows in preview; the background is made transparent
    # from the editor first.
    lines += ["import-design knight.brastel", "tap hideStoreMsg", "tap m_swBack", "tap m_backPREVIEWBtn",
              "wait 0.3", "tap onBackcolor", "tap ptn_110000", "tap hidePanel"]

    def share(walk):
        # From preview, so no jewel is selected and the controls are hidden;
        # the whole figure mirrored and turned there. Preview is entered from
        # the last slot, the jewels, `walk` slots on.
        return ["tap m_nextBtn"] * walk + ["tap m_previewBtn", "wait 0.3", "tap m_swBack", "tap m_hanntennBtn",
                                         "tap m_ro1Btn", "wait 1", "tap m_prevBtnPanel/onShare", "wait 0.5"]

    lines += share(18)
    shared_with = False
    for name, scale, area, back in CASES:
        if back == "with" and not shared_with:
            lines += ["tap hidePanl", "tap m_backPREVIEWBtn", "wait 0.3", "tap onBackcolor", "tap ptn_110004",
                      "pick-color m_backColorPicker 24 38 92", "pick-color m_backColorPicker2 226 186 96",
                      "tap hidePanel"] + share(0)
            shared_with = True
        lines += ["tap onArea" + area, "tap onScale%d" % scale,
                  "tap onBackClear" if back == "clear" else "tap onBackWith",
                  "tap onSavePicture", "dump-views %s.views.json" % name,
                  "export-layers %s.ora" % name]
        if name == "clear-1x":
            lines += ["tap onLayersZip", "export-layers %s.zip" % name, "tap onLayersOra"]
    lines += ["dump-state state.json", "export-design design.brastel"]
    return "\n".join(lines) + "\n"


def run_app(app, work, name, script):
    data = os.path.join(work, name + "-data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    path = os.path.join(work, name + ".script")
    with open(path, "w") as f:
        f.write(script)
    # No window, no sound, and no sharing server: the title would otherwise
    # wait for one with a message over the start button.
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy", BRASTEL_DATA_HOSTURL="")
    r = subprocess.run([app, "--headless", "--data-dir", data, "--size", "%dx%d" % SCREEN, "--script", path],
                       cwd=work, env=env, capture_output=True, text=True, timeout=600)
    if r.returncode != 0:
        print(r.stdout, r.stderr)
        sys.exit("the %s session failed (exit status %d)" % (name, r.returncode))


def saved_picture(work, case):
    with open(os.path.join(work, case + ".views.json")) as f:
        views = json.load(f)["views"]
    sheet = next(v for v in views if v["name"] == "m_shareSheet")
    return sheet["saved"]


def premultiplied(path):
    """A PNG as premultiplied 8-bit RGBA, the colours rounded to nearest."""
    im = np.asarray(Image.open(path).convert("RGBA")).astype(np.int64)
    im[..., :3] = (im[..., :3] * im[..., 3:4] + 127) // 255
    return im


def composite(size, layers):
    """src-over of (x, y, opacity, PIL image) bottom first: 8-bit as the
    renderer blends, and in floating point."""
    w, h = size
    acc8 = np.zeros((h, w, 4), np.int64)
    accf = np.zeros((h, w, 4))
    for x, y, opacity, image in layers:
        px = np.asarray(image.convert("RGBA")).astype(np.int64)
        lh, lw = px.shape[:2]
        a = (px[..., 3:4] * int(round(opacity * 255)) + 127) // 255
        src = np.concatenate([(px[..., :3] * a + 127) // 255, a], axis=2)
        d8 = acc8[y:y + lh, x:x + lw]
        d8[:] = src + ((255 - a) * d8) // 255
        f = px / 255.0
        fa = f[..., 3:4] * opacity
        df = accf[y:y + lh, x:x + lw]
        df[..., :3] = f[..., :3] * fa + df[..., :3] * (1 - fa)
        df[..., 3:4] = fa + df[..., 3:4] * (1 - fa)
    return acc8, accf * 255


def compare(what, layers, size, picture):
    want = premultiplied(picture)
    if not check(want.shape[:2] == (size[1], size[0]),
                 "%s: the picture is %s, the layers %s" % (what, want.shape[1::-1], size)):
        return
    got8, gotf = composite(size, layers)
    d8 = np.abs(got8 - want)
    df = np.abs(gotf - want)
    print("%s: %d layers, 8-bit src-over within %d, floating point within %.2f" % (
        what, len(layers), d8.max(), df.max()))
    if not check(d8.max() <= 1, "%s: composited in 8 bits the layers differ from the picture by %d" % (what, d8.max())):
        y, x, _ = np.unravel_index(np.argmax(d8), d8.shape)
        print("   at", x, y, "layers", got8[y, x], "picture", want[y, x])
    check(df.max() <= 3, "%s: composited in floating point the layers differ by %.2f" % (what, df.max()))


def read_ora(path):
    """Layers of an OpenRaster file, bottom first, with their visibility."""
    z = zipfile.ZipFile(path)
    infos = z.infolist()
    check(infos[0].filename == "mimetype", "%s: the first entry is %s, not mimetype" % (path, infos[0].filename))
    check(infos[0].compress_type == zipfile.ZIP_STORED, "%s: mimetype is compressed" % path)
    with open(path, "rb") as f:
        head = f.read(54)
    # A reader sniffs the type at a fixed offset: the local header (30 bytes),
    # the name, then the stored text.
    check(head[30:38] == b"mimetype" and head[38:54] == b"image/openraster",
          "%s: no image/openraster at the start of the file" % path)
    check(z.read("mimetype") == b"image/openraster", "%s: wrong mimetype" % path)
    names = set(z.namelist())
    for must in ("stack.xml", "mergedimage.png", "Thumbnails/thumbnail.png"):
        check(must in names, "%s: %s missing" % (path, must))
    root = ET.fromstring(z.read("stack.xml"))
    size = (int(root.get("w")), int(root.get("h")))
    top_first = []

    def walk(stack, shown, group):
        for el in stack:
            visible = shown and el.get("visibility", "visible") == "visible"
            if el.tag == "stack":
                walk(el, visible, el.get("name"))
            elif el.tag == "layer":
                src = el.get("src")
                if not check(src in names, "%s: stack.xml names %s, which is not in the file" % (path, src)):
                    continue
                image = Image.open(io.BytesIO(z.read(src)))
                image.load()
                top_first.append({"name": el.get("name"), "group": group, "x": int(el.get("x", 0)),
                                  "y": int(el.get("y", 0)), "opacity": float(el.get("opacity", 1)),
                                  "visible": visible, "image": image})

    walk(root.find("stack"), True, None)
    merged = Image.open(io.BytesIO(z.read("mergedimage.png")))
    check(merged.size == size, "%s: mergedimage.png is %s, the image %s" % (path, merged.size, size))
    check("Brastel design" in merged.info, "%s: mergedimage.png carries no design" % path)
    thumb = Image.open(io.BytesIO(z.read("Thumbnails/thumbnail.png")))
    check(max(thumb.size) <= 256, "%s: the thumbnail is %s" % (path, thumb.size))
    return size, top_first[::-1], merged


def read_zip(path):
    z = zipfile.ZipFile(path)
    meta = json.loads(z.read("layers.json"))
    layers = sorted(meta["layers"], key=lambda l: l["order"])
    out = []
    for l in layers:
        image = Image.open(io.BytesIO(z.read(l["file"])))
        check(image.size == (l["width"], l["height"]), "%s: %s is %s, layers.json says %dx%d" % (
            path, l["file"], image.size, l["width"], l["height"]))
        out.append(dict(l, image=image))
    return (meta["width"], meta["height"]), out, z


def check_ora(work, case, back):
    path = os.path.join(work, case + ".ora")
    size, layers, merged = read_ora(path)
    names = [l["name"] for l in layers]
    jewels = [l for l in layers if l["group"] == "jewels"]
    check(len(jewels) == 4, "%s: %d jewel layers in the jewels group, 4 placed" % (case, len(jewels)))
    check(names[:2] == ["plain colour", "pattern"], "%s: the background layers come first: %s" % (case, names[:2]))
    backs_shown = [l["visible"] for l in layers[:2]]
    check(backs_shown == [back == "with"] * 2, "%s: background layers shown %s" % (case, backs_shown))
    for part in ("shoulder (left) \u2014 plate", "shoulder (right) \u2014 plate", "eye (right) \u2014 iris", "body"):
        check(part in names, "%s: no layer %r" % (case, part))
    shown = [(l["x"], l["y"], l["opacity"], l["image"]) for l in layers if l["visible"]]
    picture = saved_picture(work, case)
    compare(case + ".ora", shown, size, picture)
    compare(case + " mergedimage.png", [(0, 0, 1.0, merged)], size, picture)
    return layers


def check_zip(work, case, app):
    path = os.path.join(work, case + ".zip")
    size, layers, z = read_zip(path)
    shown = [(l["x"], l["y"], l["opacity"], l["image"]) for l in layers if l["visible"]]
    compare(case + ".zip by layers.json", shown, size, saved_picture(work, case))
    readme = z.read("README.txt").decode()
    check("Brastel" in readme and "not shared" in readme, "README.txt: %r" % readme[:200])
    # The design file imports to the very design the layers were drawn of:
    # the same as the design file "Export design…" writes of it, and the
    # live design itself up to the record's fixed point.
    with open(os.path.join(work, "zip-design.brastel"), "wb") as f:
        f.write(z.read("design.brastel"))
    dumps = {}
    for name, design in (("zip", "zip-design.brastel"), ("exported", "design.brastel")):
        run_app(app, work, "import-" + name, "\n".join([
            "wait 0.5", "tap onStart", "wait 0.5", "tap onTtrSkip", "wait 0.5", "tap obj_loginBonusPanel/hidePanl",
            "import-design " + design, "dump-state import-%s.json" % name]) + "\n")
        with open(os.path.join(work, "import-%s.json" % name)) as f:
            dumps[name] = json.load(f)
    with open(os.path.join(work, "state.json")) as f:
        live = json.load(f)
    not_design = {"g_TtrEnd", "g_netAccCnt", "g_uuid", "g_loginBonus_time", "g_loginBonus_cnt",
                  "g_saveItemInfoArr_count"}
    keys = sorted(k for k in live if k.startswith("g_") and k not in not_design)
    differ = [k for k in keys if dumps["zip"].get(k) != dumps["exported"].get(k)]
    check(not differ, "the zip's design imports unlike the exported one in %s" % differ[:8])

    def near(a, b):
        if isinstance(a, dict):
            # The record keeps no list position and no second jewel colour.
            return all(near(a[k], b.get(k)) for k in a if k not in ("indexPos", "itemColor2"))
        if isinstance(a, list):
            return isinstance(b, list) and len(a) == len(b) and all(near(x, y) for x, y in zip(a, b))
        if isinstance(a, float):
            return isinstance(b, (int, float)) and abs(a - b) < 1e-4
        return a == b

    differ = [k for k in keys if not near(live[k], dumps["zip"].get(k))]
    check(not differ, "the zip's design is not the live design: %s" % differ[:8])
    print("zip design: %d fields of the design compared after the import" % len(keys))


def contact_sheet(title, size, merged, layers, out):
    """An export's merged picture beside every layer, top first as a drawing
    program lists them: its picture over a checkerboard, its name, where it
    lies, and whether it is shown."""
    cols, cell, label = 8, 150, 46
    rows = (len(layers) + cols - 1) // cols
    side = 330  # the merged picture's column
    sheet = Image.new("RGB", (side + cols * cell, max(rows * (cell + label), side * 2) + 10), (34, 31, 44))
    draw = ImageDraw.Draw(sheet)
    font = ImageFont.truetype(FONT, 11)
    bold = ImageFont.truetype(FONT.replace("DejaVuSans", "DejaVuSans-Bold"), 15)

    def checker(w, h):
        c = Image.new("RGB", (w, h), (200, 200, 200))
        d = ImageDraw.Draw(c)
        for y in range(0, h, 10):
            for x in range(0, w, 10):
                if (x + y) // 10 % 2:
                    d.rectangle([x, y, x + 9, y + 9], fill=(235, 235, 235))
        return c

    def place(im, x, y, w, h):
        # Over a checkerboard of the layer's own extent, so its offset and
        # size show.
        im = im.convert("RGBA")
        im.thumbnail((w, h))
        at = (x + (w - im.width) // 2, y + (h - im.height) // 2)
        sheet.paste(checker(im.width, im.height), at)
        sheet.paste(im, at, im)

    def lines(text, width):
        out, line = [], ""
        for word in text.split(" "):
            if line and draw.textlength(line + " " + word, font=font) > width:
                out.append(line)
                line = word
            else:
                line = (line + " " + word).strip()
        return out + [line]

    draw.text((10, 10), title, font=bold, fill=(240, 236, 250))
    draw.text((10, 32), "%d layers, %d \u00d7 %d pixels; mergedimage.png:" % (len(layers), size[0], size[1]),
              font=font, fill=(190, 184, 210))
    place(merged, 10, 52, side - 20, side * 2 - 60)
    for i, l in enumerate(reversed(layers)):
        cx, cy = side + i % cols * cell, i // cols * (cell + label)
        draw.rectangle([cx + 5, cy + 5, cx + cell - 6, cy + cell - 6], fill=(52, 48, 64))
        place(l["image"], cx + 8, cy + 8, cell - 16, cell - 16)
        name = l["name"] if l["visible"] else l["name"] + " (hidden)"
        if l["group"]:
            name = l["group"] + " / " + name
        where = "%d \u00d7 %d at %d, %d" % (l["image"].width, l["image"].height, l["x"], l["y"])
        text = lines(name, cell - 10)[:2] + [where]
        for k, t in enumerate(text):
            shade = (150, 144, 170) if k == len(text) - 1 or not l["visible"] else (240, 236, 250)
            draw.text((cx + 5, cy + cell - 4 + k * 14), t, font=font, fill=shade)
    sheet.save(out)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--app", required=True)
    p.add_argument("--work", required=True)
    p.add_argument("--contact-sheet", help="also save the contact sheet here")
    a = p.parse_args()
    a.app = os.path.abspath(a.app)
    shutil.rmtree(a.work, ignore_errors=True)
    os.makedirs(a.work)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "layered-knight.brastel"),
                os.path.join(a.work, "knight.brastel"))
    run_app(a.app, a.work, "session", session_script())
    for case, scale, area, back in CASES:
        check_ora(a.work, case, back)
    check_zip(a.work, "clear-1x", a.app)
    out = os.path.join(a.work, "layers.png")
    size, layers, merged = read_ora(os.path.join(a.work, "with-1x.ora"))
    contact_sheet("with-1x.ora, the layers of one export", size, merged, layers, out)
    if a.contact_sheet:
        shutil.copy(out, a.contact_sheet)
    if failures:
        sys.exit("%d check(s) failed" % len(failures))
    print("all checks passed")


if __name__ == "__main__":
    main()
