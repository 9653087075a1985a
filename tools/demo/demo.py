#!/usr/bin/env python3
"""Writes the demo package file and course document (called by make-demo.sh).

Usage: demo.py <folder> <lid> <cid> <cdn>. The media files must already be in
<folder>/cdn/<lid>/<cdn>/<cid>/; their sizes and durations go into the document.
MP4 files are checked to hold their index ("moov") before their data ("mdat").
"""
import base64
import json
import os
import struct
import subprocess
import sys

folder, LID, CID, CDN = sys.argv[1:5]
MEDIA = os.path.join(folder, "cdn", LID, CDN, CID)
ALL_SERVERS = 0b1111111111  # servers 0..9


def index_first(path):
    """True when the MP4's "moov" box comes before its "mdat" box."""
    with open(path, "rb") as f:
        while True:
            head = f.read(8)
            if len(head) < 8:
                return False
            size, kind = struct.unpack(">I4s", head)
            if kind == b"moov":
                return True
            if kind == b"mdat":
                return False
            if size == 1:
                size = struct.unpack(">Q", f.read(8))[0] - 8
            f.seek(size - 8, 1)


def media_file(mid, low=False):
    path = os.path.join(MEDIA, mid + ("L" if low else "") + ".lumo")
    with open(path, "rb") as f:
        is_mp4 = f.read(8)[4:8] == b"ftyp"
    if is_mp4 and not index_first(path):
        sys.exit("make-demo: %s has its index at the end (not faststart)" % path)
    return path


def duration_ms(path):
    out = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration",
                          "-of", "default=nw=1:nk=1", path],
                         check=True, capture_output=True, text=True).stdout
    return int(float(out) * 1000)


def media(kind, mid, name, desc, masks, chapters=(), low=False, img=None):
    normal = media_file(mid)
    sizes = [os.path.getsize(normal), os.path.getsize(media_file(mid, True)) if low else 0]
    entry = {"type": kind, "stat": 1, "_id": mid, "name": name, "desc": desc,
             "time": duration_ms(normal), "cdn": list(masks), "size": sizes,
             "items": [{"name": n, "time": t} for n, t in chapters]}
    if img:
        entry["img"] = img
    return entry


def question(qid, desc, opts, img=None):
    q = {"_id": qid, "desc": desc, "opts": opts}
    if img:
        q["img"] = img
    return q


def exam(eid, name, desc, settings, questions):
    return {"type": "exm", "stat": 1, "_id": eid, "name": name, "desc": desc,
            "exam": settings, "items": questions,
            "imgs": [q["img"] for q in questions if "img" in q]}


welcome = ("<h2>Welcome</h2><p>This demo course shows every kind of item: videos of "
           "three sizes with chapter marks, an audio item, text lessons, a prerequisite "
           "exam and a timed online exam.</p><p><img src=\"/img/welcome.png\" width=\"480\"></p>"
           "<p>Colour bars like these open every test picture.</p>")
resources = ("<h3>Resources</h3><ul>"
             "<li><a href=\"https://www.ffmpeg.org/ffmpeg-filters.html\">FFmpeg filters</a></li>"
             "<li><a href=\"mailto:support@kestrova.example\">Write to support</a></li>"
             "<li><a href=\"file:///etc/passwd\">A local file link (never opened)</a></li>"
             "</ul><p><img src=\"/img/layers.png\"></p>")
signals = ("<p>Every test video starts from a few synthetic pictures. The wide chart below is "
           "larger than the panel: it is scaled down to fit and grows back when the window widens."
           "<br> <img src=\"/img/signal-wide.png\"></p>"
           "<p>Two pictures written side by side share one paragraph:</p>"
           "<p><img src=\"/img/bars-small.png\"><img src=\"/img/grid-small.png\"></p>"
           "<p>The command that made the chart:<br>"
           "<pre>ffmpeg -f lavfi -i testsrc2=size=1600x400 -frames:v 1 signal-wide.png</pre></p>"
           "<p dir=\"rtl\">هر ویدیوی آزمایشی با چند تصویر ساختگی آغاز می‌شود. تصویر پهن بالا از "
           "پهنای صفحه بزرگ‌تر است و به اندازه آن کوچک می‌شود.</p>"
           "<p>Read more in the <a href=\"https://www.ffmpeg.org/ffmpeg-filters.html#testsrc\">filter "
           "documentation</a>.</p>")
data = [
    {"type": "seg", "stat": 1, "name": "Getting started", "desc": "<p>The first steps.</p>"},
    {"type": "txt", "stat": 1, "_id": "5f1e0c2a9b3d4e6f7a8b9c10", "name": "Welcome",
     "desc": "<p>Read this first.</p>", "time": 2, "text": welcome, "imgs": ["welcome.png"]},
    {"type": "txt", "stat": 1, "_id": "5f1e0c2a9b3d4e6f7a8b9c1a", "name": "Reading the test pictures",
     "desc": "<p>A lesson with pictures.</p>", "time": 3, "text": signals,
     "imgs": ["signal-wide.png", "bars-small.png", "grid-small.png"]},
    media("vid", "5f1e0c2a9b3d4e6f7a8b9c11", "Introduction", "<p>A 640×360 video.</p>",
          (ALL_SERVERS, 0b11), (("Opening", 0), ("Moving colours", 30), ("Wrap-up", 65)), low=True),
    media("aud", "5f1e0c2a9b3d4e6f7a8b9c12", "Listening exercise", "<p>An audio item.</p>",
          (1, 0), (("Beeps", 0), ("More beeps", 9)), img="listen.jpg"),
    exam("5f1e0c2a9b3d4e6f7a8b9c13", "Entry check", "<p>Pass it to open the core lessons.</p>",
         {"mark": 50, "time": 2, "wait": 1, "preq": 1, "online": 0},
         [question("5f1e0c2a9b3d4e6f7a8b9c31", "Which picture opens every test video?",
                   ["Colour bars", "A black screen", "A photograph", "Nothing"], "question 1.png"),
          question("5f1e0c2a9b3d4e6f7a8b9c32", "How many chapters has the introduction?",
                   ["Three", "Two", "Five"]),
          question("5f1e0c2a9b3d4e6f7a8b9c33", "پخش صدا با کدام مورد است؟",
                   ["تمرین شنیداری", "ویدیوی معرفی"])]),
    {"type": "seg", "stat": 1, "name": "Core lessons", "desc": "<p>Behind the entry check.</p>"},
    media("vid", "5f1e0c2a9b3d4e6f7a8b9c14", "Wide picture", "<p>A 1280×720 video.</p>",
          (0b101000, 0b101000), (("Start", 0), ("Middle", 6)), low=True),
    {"type": "dls", "stat": 1, "_id": "5f1e0c2a9b3d4e6f7a8b9c15", "name": "Resources",
     "desc": "<p>Links and files.</p>", "time": 1, "text": resources, "imgs": ["layers.png"]},
    media("vid", "5f1e0c2a9b3d4e6f7a8b9c16", "Small picture", "<p>A 320×240 video.</p>",
          (1, 0), (("Only chapter", 0),)),
    {"type": "seg", "stat": 0, "name": "Draft segment (hidden)"},
    {"type": "txt", "stat": 0, "_id": "5f1e0c2a9b3d4e6f7a8b9c17", "name": "Draft lesson (hidden)",
     "text": "<p>Not shown.</p>"},
    {"type": "vid", "stat": 1, "_id": "5f1e0c2a9b3d4e6f7a8b9c18", "name": "Unpublished video",
     "cdn": [], "size": [0, 0]},
    exam("5f1e0c2a9b3d4e6f7a8b9c19", "Final exam", "<p>Two minutes, online.</p>",
         {"mark": 60, "time": 2, "wait": 10, "preq": 0, "online": 1},
         [question("5f1e0c2a9b3d4e6f7a8b9c41", "What does the wide picture measure?",
                   ["1280×720", "640×360", "320×240", "1920×1080"]),
          question("5f1e0c2a9b3d4e6f7a8b9c42", "Which item has no low-complexity file?",
                   ["Small picture", "Introduction", "Wide picture"]),
          question("5f1e0c2a9b3d4e6f7a8b9c43", "Where do lesson images live?",
                   ["In the course's data folder", "On the desktop"])]),
]

course = {"_id": CID, "name": "Kestrova Demo Course",
          "desc": "<p>A short course made from FFmpeg test sources: test pictures, tones "
                  "and a few lessons.</p>",
          "img": "course.jpg", "cdn": CDN}
# The watermark: one picture, moved to the next corner every 30 seconds, 8
# pixels from the edges (placement bytes: bottom right, bottom left, top left,
# top right).
with open(os.path.join(folder, "overlay.webp"), "rb") as f:
    mark = base64.b64encode(f.read()).decode("ascii")
corners = bytes([0x0A, 0x09, 0x05, 0x06] * 125)
overlay = {"period": 30, "margin": 8, "table": base64.b64encode(corners).decode("ascii"),
           "images": [mark]}

package = {"lid": LID,
           "info": {"name": "Kestrova Demo Publisher", "desc": "<p>Test material.</p>"},
           "user": {"exams": [], "overlay": overlay},
           "courses": [course]}

with open(os.path.join(folder, "demo.kvpkg"), "w", encoding="utf-8") as f:
    json.dump(package, f, ensure_ascii=False, indent=1)
with open(os.path.join(folder, "courses", CID + ".json"), "w", encoding="utf-8") as f:
    json.dump({"sync": 1, "data": data}, f, ensure_ascii=False, indent=1)
