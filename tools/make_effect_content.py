#!/usr/bin/env python3
"""Writes the battle's effect templates: the table of shot effects the battle controller takes
by slot ("Effects/..."), the airdrop's parachute ("AirPlaneParachute"), the plane
("Effects/AirPlane") and the money pop-up ("GUI/MoneyEffect"). Effects are particle bursts
and small solids from the engine's mesh builder, sized for the battle's world (a cell of about
1.7 units); each gives itself back to the pool through its lifetime controller. Run it and
commit its output.
"""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "templates")


def write(path, obj):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as f:
        json.dump(obj, f, indent=1)
        f.write("\n")


# Everything is drawn SCALE times the sizes written below, so that it reads from the battle
# camera's usual distance (about 40 units).
SCALE = 3.0


def particles(name, count, life, speed, spread, start, end, size=(0.25, 0.08), gravity=0.0, drag=2.0, pos=(0, 0, 0),
              rot=None):
    speed, size, gravity = speed * SCALE, (size[0] * SCALE, size[1] * SCALE), gravity * SCALE
    node = {"name": name, "layer": "Units", "transform": {"position": list(pos)},
            "components": [{"type": "ParticleSystem", "fields": {
                "count": count, "lifetime": life, "speed": speed, "spread": spread, "drag": drag,
                "gravity": gravity, "startSize": size[0], "endSize": size[1],
                "startColor": start, "endColor": end}}]}
    if rot:
        node["transform"]["rotation"] = rot
    return node


def solid(name, shape, pos, color, rot=None, **fields):
    pos = [p * SCALE for p in pos]
    for key in ("radius", "height"):
        if key in fields:
            fields[key] = fields[key] * SCALE
    if "size" in fields:
        fields["size"] = [v * SCALE for v in fields["size"]]
    node = {"name": name, "layer": "Units", "transform": {"position": list(pos)}}
    if rot:
        node["transform"]["rotation"] = rot
    f = {"shape": shape, "color": color}
    f.update(fields)
    node["components"] = [{"type": "MeshShape", "fields": f}]
    return node


def lifetime(seconds, mode=1):
    return {"type": "EffectLifetimeController", "fields": {"destroyMode": mode, "param": seconds}}


def sound(clip, volume=1.0):
    return {"type": "AudioSource", "fields": {"clip": clip, "volume": volume, "playOnAwake": True, "gameClock": True}}


def effect(path, children, seconds, clip=None, extra=None, mode=1):
    comps = [lifetime(seconds, mode)]
    if clip:
        comps.append(sound(clip))
    comps += extra or []
    write(path, {"name": path.split("/")[-1], "layer": "Units", "components": comps, "children": children})


def muzzle(path, count, speed, size, clip="Effects/gun_shot"):
    # The flash points along the shot (+z): a narrow cone of fire and a puff of smoke.
    effect(path, [
        particles("Fire", count, 0.22, speed, 22, "#fff2a0", "#ff600000", size=(size, size * 0.3)),
        particles("Smoke", count // 2, 0.8, speed * 0.35, 40, "#9a948acc", "#5a564f00", size=(size * 0.8, size * 1.6)),
    ], 1.0, clip)


muzzle("Effects/MuzzleFlash", 12, 5.0, 0.22)
muzzle("Effects/MuzzleFlashHeavy", 18, 6.5, 0.32, "Effects/gun_shot_heavy")
muzzle("Effects/MuzzleFlashSPG", 24, 7.5, 0.38, "Effects/gun_shot_heavy")
muzzle("Effects/MuzzleFlashObjectX", 16, 5.5, 0.3)

# Projectiles fly along their forward axis until their distance is spent.
write("Effects/Shell", {"name": "Shell", "layer": "Units", "components": [
    {"type": "GunBullet", "fields": {"speed": 16, "lifeTime": 4}}], "children": [
    solid("Body", "box", (0, 0, 0), "#3a3a36", size=[0.12, 0.12, 0.42]),
    solid("Tracer", "box", (0, 0, -0.3), "#ffd27a", size=[0.07, 0.07, 0.35])]})
write("Effects/ShellLight", {"name": "ShellLight", "layer": "Units", "components": [
    {"type": "GunBullet", "fields": {"speed": 14, "lifeTime": 4}}], "children": [
    solid("Body", "box", (0, 0, 0), "#fffbe0", size=[0.16, 0.16, 0.5])]})

# Hits: dust on empty ground, sparks on armour, a blast for high explosive, a lasting flare for
# light shells (a location effect: the round flow gives it back).
effect("Effects/HitGround", [
    particles("Dust", 22, 1.1, 3.0, 70, "#b89a6ae6", "#7a684a00", size=(0.3, 0.5), gravity=4.0, rot=[-90, 0, 0])],
    1.6, "Effects/shell_hit")
effect("Effects/HitUnit", [
    particles("Sparks", 26, 0.6, 5.0, 80, "#fff0a0", "#ff400000", size=(0.18, 0.05), gravity=6.0, rot=[-90, 0, 0]),
    particles("Smoke", 10, 1.2, 1.2, 50, "#4a4440cc", "#2a282600", size=(0.3, 0.7), rot=[-90, 0, 0])],
    1.6, "Effects/shell_hit")
effect("Effects/HitExplosive", [
    particles("Blast", 40, 0.7, 6.0, 85, "#ffe890", "#ff300000", size=(0.4, 0.15), gravity=3.0, rot=[-90, 0, 0]),
    particles("Smoke", 18, 1.6, 1.8, 60, "#5a524acc", "#2a262200", size=(0.45, 1.0), rot=[-90, 0, 0])],
    2.0, "Effects/explosion", [{"type": "Light", "fields": {"color": "#ffc070", "range": 6, "intensity": 0}},
                               {"type": "ExplosionFlash"}])
effect("Effects/HitLight", [
    # A pool of light that fades towards its rim, drawn under the cells' markers.
    {"name": "Glow", "layer": "Units", "transform": {"position": [0, 0.04 * SCALE, 0]},
     "components": [{"type": "FlareGlow", "fields": {"radius": round(1.3 * SCALE, 3), "color": "#fff6c08c", "sides": 32,
                                                     "rings": 6}}]},
    particles("Sparkle", 20, 1.2, 1.5, 60, "#ffffff", "#fff6c000", size=(0.2, 0.05), rot=[-90, 0, 0])],
    0.0, None, mode=-1)
effect("Effects/TankExplosion", [
    particles("Fire", 48, 0.9, 5.0, 75, "#ffd060", "#ff200000", size=(0.5, 0.2), gravity=2.0, rot=[-90, 0, 0]),
    particles("Smoke", 24, 2.2, 1.6, 40, "#3a3633dd", "#1a181600", size=(0.6, 1.4), drag=1.0, rot=[-90, 0, 0]),
    particles("Debris", 14, 1.3, 4.5, 60, "#2a2a28", "#2a2a2800", size=(0.2, 0.2), gravity=9.0, rot=[-90, 0, 0])],
    2.8, "Effects/explosion", [{"type": "Light", "fields": {"color": "#ffb060", "range": 8, "intensity": 0}},
                               {"type": "ExplosionFlash"}])
write("Effects/AirdropFlare", {"name": "AirdropFlare", "layer": "Units", "components": [
    {"type": "GunBullet", "fields": {"speed": 50, "lifeTime": 4}}, sound("Effects/flare", 0.8)], "children": [
    solid("Flare", "box", (0, 0, 0), "#ff3a2a", size=[0.25, 0.25, 0.25]),
    particles("Trail", 20, 1.0, 1.0, 30, "#ff8a60cc", "#ff3a2a00", size=(0.2, 0.4), rot=[0, 180, 0])]})

# The plane and its parachutes (the world's y is up; the plane faces +z).
write("Effects/AirPlane", {"name": "AirPlane", "layer": "Units", "children": [
    solid("Fuselage", "box", (0, 0, 0), "#6b7a58", size=[1.0, 0.9, 5.5]),
    solid("Wings", "box", (0, 0.1, 0.3), "#5d6b4c", size=[8.0, 0.2, 1.4]),
    solid("Tail", "box", (0, 0.8, -2.4), "#5d6b4c", size=[0.2, 1.5, 0.9]),
    solid("Stabiliser", "box", (0, 0.2, -2.4), "#5d6b4c", size=[2.8, 0.15, 0.8]),
    solid("Nose", "box", (0, -0.05, 2.9), "#3b4231", size=[0.7, 0.6, 0.4])]})
write("AirPlaneParachute", {"name": "AirPlaneParachute", "layer": "Units", "children": [
    solid("Canopy", "cone", (0, 1.6, 0), "#e8e4d8", sides=10, radius=1.1, height=0.7),
    solid("Crate", "box", (0, 0, 0), "#c9a23a", size=[0.6, 0.45, 0.6]),
    solid("Line", "box", (0, 0.8, 0), "#d8d0b8", size=[0.04, 1.4, 0.04])]})

# The money pop-up: a gold label that fades with its text.
write("GUI/MoneyEffect", {"name": "MoneyEffect", "layer": "UI",
                          "components": [{"type": "UIWidget", "fields": {"size": [10, 10]}},
                                         {"type": "GOEffect", "fields": {"targets": ["GoldLbl"]}}],
                          "children": [{"name": "GoldLbl", "layer": "UI", "components": [
                              {"type": "UILabel", "fields": {"text": "", "fontSize": 34, "width": 300, "height": 44,
                                                             "alignment": "Center", "color": "#ffd24a",
                                                             "effect": "Outline", "effectColor": "#000000cc"}}]}]})
