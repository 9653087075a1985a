#!/usr/bin/env python3
"""Where a player's resident memory goes at its peak.

    memory_detail.py <executable name or path> [timeout-s]

Waits for a process running that executable, samples its resident size every
SAMPLE_S, reads /proc/<pid>/smaps whenever the figure is a new peak, and when
the process has ended prints the breakdown of the peak sample: file-backed
memory by library family, the heap, anonymous mappings by size, stacks.
Read-only: it only reads /proc. It leaves the player's start alone: it waits
SETTLE_S before it looks for the process at all, since a sampler that searched
/proc and sampled from the fork on, on the test machine's 2 cores, delayed the
window our program shows (measured: 125-243 ms from the fork, 97-127 ms
without the sampler). The peak is taken while the media plays, long after.
"""
import os
import sys
import time

# Sampling interval of the resident size (seconds).
SAMPLE_S = 0.1
# Seconds the sampler waits before it looks for the process (see above).
SETTLE_S = 3.0
# Seconds after that within which the process must be found.
FIND_S = 10.0
# Anonymous mappings at least this large (KiB) are listed one by one.
LIST_KIB = 1024
# Files (libraries) named one by one, largest first.
TOP_FILES = int(os.environ.get("KV_TOP_FILES", "12"))


def find(target):
    if os.sep in target:
        target = os.path.realpath(target)
    for pid in os.listdir('/proc'):
        if not pid.isdigit():
            continue
        try:
            exe = os.readlink(f'/proc/{pid}/exe')
        except OSError:
            continue
        if exe == target or os.path.basename(exe) == target:
            return int(pid)
    return None


def rss_kib(pid):
    with open(f'/proc/{pid}/status') as f:
        for line in f:
            if line.startswith('VmRSS:'):
                return int(line.split()[1])
    return 0


def family(path):
    name = os.path.basename(path)
    if name.startswith(('libav', 'libsw', 'libpostproc')):
        return 'ffmpeg libraries'
    if name.startswith('libQt5'):
        return 'Qt libraries'
    if '.so' in name:
        return 'other libraries'
    return 'files: ' + name


def smaps(pid):
    maps = []
    cur = None
    with open(f'/proc/{pid}/smaps') as f:
        for line in f:
            parts = line.split()
            if '-' in parts[0] and len(parts) >= 5 and not parts[0].endswith(':'):
                lo, hi = (int(x, 16) for x in parts[0].split('-'))
                cur = {'size': (hi - lo) // 1024, 'perm': parts[1],
                       'path': parts[5] if len(parts) > 5 else '', 'rss': 0, 'anon': 0}
                maps.append(cur)
            elif parts[0] == 'Rss:':
                cur['rss'] = int(parts[1])
            elif parts[0] == 'Anonymous:':
                cur['anon'] = int(parts[1])
    return maps


def report(maps, rss):
    groups = {}
    libs = {}
    big = []
    small_anon = 0
    for m in maps:
        path = m['path']
        if path.startswith('/'):
            key = family(path)
            libs[os.path.basename(path)] = libs.get(os.path.basename(path), 0) + m['rss']
        elif path == '[heap]':
            key = '[heap] (main arena)'
        elif path.startswith('[stack') or path == '[stack]':
            key = 'stacks'
        elif path:
            key = path
        else:
            key = 'anonymous'
            if m['rss'] >= LIST_KIB:
                big.append(m)
            else:
                small_anon += m['rss']
        groups[key] = groups.get(key, 0) + m['rss']
    print(f'peak resident: {rss / 1024:.1f} MiB')
    for key, kib in sorted(groups.items(), key=lambda kv: -kv[1]):
        if kib >= 256:
            print(f'  {kib / 1024:8.1f} MiB  {key}')
    top = sorted(libs.items(), key=lambda kv: -kv[1])[:TOP_FILES]
    print('largest files: ' + ', '.join(f'{name} {kib / 1024:.1f}' for name, kib in top))
    print(f'anonymous mappings of {LIST_KIB} KiB or more resident: {len(big)}'
          f' ({sum(m["rss"] for m in big) / 1024:.1f} MiB); smaller ones {small_anon / 1024:.1f} MiB')
    sizes = {}
    for m in big:
        sizes.setdefault(m['size'], []).append(m['rss'])
    for size, rs in sorted(sizes.items(), key=lambda kv: -sum(kv[1])):
        print(f'  {len(rs):3d} x {size:8d} KiB mapped, {sum(rs) / 1024:7.1f} MiB resident')


def main():
    target = sys.argv[1]
    timeout = float(sys.argv[2]) if len(sys.argv) > 2 else 300
    end = time.time() + timeout
    time.sleep(SETTLE_S)
    # A player that has not appeared by now failed to start (or has ended):
    # the run is not held up for the whole time-out.
    found_by = min(end, time.time() + FIND_S)
    pid = None
    while pid is None and time.time() < found_by:
        pid = find(target)
        time.sleep(0.02)
    if pid is None:
        print('no process of', target)
        return 1
    peak, peak_maps = 0, []
    while time.time() < end:
        try:
            rss = rss_kib(pid)
            if rss > peak:
                peak_maps = smaps(pid)
                peak = rss
        except (OSError, ValueError, AttributeError, TypeError):
            break
        time.sleep(SAMPLE_S)
    report(peak_maps, peak)
    return 0


if __name__ == '__main__':
    sys.exit(main())
