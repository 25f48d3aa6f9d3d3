"""What the content scripts of the lobby's windows share: the palette, the object tree's building
blocks and the writer of the content files.

A script takes the blocks bound to its own atlas and its labels' font size with `kit`:

    sprite, label, text = window_content.kit(atlas="Friends", font=14)
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
GOLD = "#f2c25a"
TEXT = "#e6eef6"
DIM = "#9fb0c6"


def node(name, pos=(0, 0), comps=(), children=(), active=True):
    """A UI object; the position is left out at the origin, the active flag when it is on."""
    n = {"name": name, "layer": "UI"}
    if not active:
        n["active"] = False
    if pos != (0, 0):
        n["transform"] = {"position": [pos[0], pos[1], 0]}
    if comps:
        n["components"] = list(comps)
    if children:
        n["children"] = list(children)
    return n


def collider(size):
    return {"type": "UICollider", "fields": {"size": list(size)}}


def loc(key):
    return {"type": "UILocalize", "fields": {"key": key}}


def kit(atlas, font):
    """sprite, label and text with the script's own atlas and font size as their defaults."""
    def sprite(name, size, depth, atlas=atlas, **extra):
        fields = {"atlas": atlas, "spriteName": name, "size": list(size), "depth": depth}
        fields.update(extra)
        return {"type": "UISprite", "fields": fields}

    def label(size, depth, font=font, color=TEXT, text="", **extra):
        fields = {"text": text, "fontSize": font, "size": list(size), "depth": depth, "color": color}
        fields.update(extra)
        return {"type": "UILabel", "fields": fields}

    def text(name, pos, size, depth, key=None, **kw):
        comps = [label(size, depth, **kw)]
        if key:
            comps.append(loc(key))
        return node(name, pos, comps)

    return sprite, label, text


# A script's check mode sets this to a list: write then writes nothing and adds to it each file
# whose committed text differs from what it would write.
stale = None


def write(rel, data):
    """Writes one content file (rel under content/) as the client reads it."""
    path = os.path.join(ROOT, rel)
    text = json.dumps(data, indent=1) + "\n"
    if stale is not None:
        try:
            with open(path, encoding="utf-8") as f:
                same = f.read() == text
        except FileNotFoundError:
            same = False
        if not same:
            stale.append(rel)
        return
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
