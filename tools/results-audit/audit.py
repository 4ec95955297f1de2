#!/usr/bin/env python3
"""Recomputes the numeric results of an experiment file on its own and compares them with the
values the program cached for its results page (table ReportsData).

    tools/results-audit/audit.py EXPERIMENT.mvdb [--test ID] [--show]

It reads the file only: the tracks (decoded from their blobs), the experiment's smoothing
settings, the protocols' rulers, zones and inactivity delays, and the result definitions. Every
number is derived again from the raw positions and times: the minimum-move filter, the smoothing,
the distances, the zone states step by step, the periods with steps cut at their bounds, and the
final conversions. A cached value that differs by more than float rounding is printed, and so is
a test's summary column (duration, distance, speeds, immobile seconds) that differs.

What it leaves out, and says so: zones other than rectangles, ellipses and the ruler, presence by
body area, hiding places, arena adjustments, event-bounded periods, behaviours and pictures. An
ellipse's pixel edge is the toolkit's region: samples within a pixel of it are counted as
uncertain, and a difference explained by them is reported as such.
"""
import argparse
import math
import sqlite3
import struct
import sys

ELLIPSE_PI = 3.141592502593994


# ---- file contents ---------------------------------------------------------------------------
def varints(blob):
    """The 7-bit groups of the track and frame-time blobs, least significant first."""
    out, value, shift = [], 0, 0
    for byte in blob:
        value |= (byte & 0x7F) << shift
        shift += 7
        if byte < 128:
            out.append(value)
            value, shift = 0, 0
    if shift:
        raise ValueError('blob ends inside a number')
    return out


def frame_times(blob):
    if not blob:
        return None
    v = varints(blob)
    n, s = v[0], v[1]
    if len(v) == 2:
        return lambda f: int(f * s / (n - 1) + 0.5) if n > 1 else -1
    table = [v[2]]
    for d in v[3:3 + n - 1]:
        table.append(table[-1] + d + s)
    return lambda f: table[f]


def decode_track(blob, heads, times):
    v = varints(blob)
    k, frame, samples = 0, 0, []
    while k < len(v):
        frame += v[k]
        x, y = v[k + 1], v[k + 2]
        left, top = x - v[k + 3], y - v[k + 4]
        k += 7
        hx = hy = -1
        if heads:
            if v[k]:
                hx, hy = v[k] - 1 + left, v[k + 1] - 1 + top
                k += 2
            else:
                k += 1
        c = v[k]
        k += 1 + 2 * c
        samples.append((frame, times(frame), x, y, hx, hy))
    return samples


class Settings:
    def __init__(self, db):
        smooth = db.execute("select Value from Infos where Name='Smooth'").fetchone()
        fields = (smooth[0] if smooth else '').split('|')
        try:
            self.method, self.minmove, self.unit = (int(f) for f in fields[:3])
        except ValueError:
            self.method, self.minmove, self.unit = 2, 3, 1


# ---- zones -----------------------------------------------------------------------------------
class Zone:
    def __init__(self, zid, name, arena, shape, points, detect):
        self.id, self.name, self.arena, self.shape, self.detect = zid, name, arena, shape, detect
        nums = [int(p) for p in points.split(';') if p.strip() != '']
        self.l, self.t, self.r, self.b = min(nums[0], nums[2]), min(nums[1], nums[3]), \
            max(nums[0], nums[2]), max(nums[1], nums[3])
        w, h = self.r - self.l + 1, self.b - self.t + 1
        self.area = w * h if shape == 0 else int(abs(w * h * ELLIPSE_PI / 4) + 0.5) if shape == 2 else 0
        self.supported = shape in (0, 2, 4) and detect in (0, 1)

    def margin(self, x, y):
        cx, cy = (self.l + self.r + 1) / 2, (self.t + self.b + 1) / 2
        ax, ay = (self.r + 1 - self.l) / 2, (self.b + 1 - self.t) / 2
        return ((x + 0.5 - cx) / ax) ** 2 + ((y + 0.5 - cy) / ay) ** 2

    def contains(self, x, y):
        if self.shape == 0:
            return self.l <= x <= self.r and self.t <= y <= self.b
        if self.shape == 2:
            return self.margin(x, y) < 1
        return False

    def uncertain(self, x, y):
        return self.shape == 2 and abs(self.margin(x, y) - 1) < 2.5 / min(self.r - self.l, self.b - self.t)

    def outline_distance(self, x, y):
        if self.shape != 0:
            raise NotImplementedError
        def seg(ax, ay, bx, by):
            vx, vy = bx - ax, by - ay
            length = vx * vx + vy * vy
            u = max(0, min(1, ((x - ax) * vx + (y - ay) * vy) / length)) if length else 0
            return math.hypot(x - ax - u * vx, y - ay - u * vy)
        l, t, r, b = self.l, self.t, self.r, self.b
        return min(seg(l, t, r, t), seg(r, t, r, b), seg(r, b, l, b), seg(l, b, l, t))


# ---- the track's derived values ---------------------------------------------------------------
class Track:
    def __init__(self, samples, scale, settings, delay_ms):
        self.F = [s[0] for s in samples]
        self.T = [s[1] for s in samples]
        self.X = [s[2] for s in samples]
        self.Y = [s[3] for s in samples]
        self.HX = [s[4] for s in samples]
        self.HY = [s[5] for s in samples]
        self.n = len(samples)
        self.scale = scale
        self.filter(settings)
        self.smooth(settings.method)
        self.D = [0.0] * self.n
        for i in range(1, self.n):
            # A step to or from an undetected sample covers no distance.
            step = 0.0 if min(self.X[i], self.X[i - 1]) < 0 else \
                math.hypot(self.RX[i] - self.RX[i - 1], self.RY[i] - self.RY[i - 1])
            self.D[i] = self.D[i - 1] + step
        self.immobility(delay_ms)

    def filter(self, st):
        n, X, Y = self.n, self.X, self.Y
        self.FX, self.FY = [0] * n, [0] * n
        m = st.minmove * (10 if st.unit == 2 else 1)
        for i in range(n):
            small = False
            if i and st.minmove >= 1:
                dx, dy = abs(X[i] - self.FX[i - 1]), abs(Y[i] - self.FY[i - 1])
                if st.unit == 0:
                    small = dx < m and dy < m
                elif st.unit in (1, 2):
                    small = dx * self.scale < m and dy * self.scale < m
            self.FX[i], self.FY[i] = (self.FX[i - 1], self.FY[i - 1]) if small else (X[i], Y[i])

    def smooth(self, method):
        n = self.n
        self.RX, self.RY = [0.0] * n, [0.0] * n
        for i in range(n):
            if method in (1, 2):
                self.RX[i], self.RY[i] = self.lowess(i, 10 if method == 1 else 4)
            elif method in (3, 4) and 2 <= i <= n - 3:
                self.RX[i], self.RY[i] = self.weighted(i, method == 4)
            else:
                self.RX[i], self.RY[i] = self.FX[i] * self.scale, self.FY[i] * self.scale

    def lowess(self, i, n):
        T, last = self.T, self.n - 1
        a, b = max(i - n - 1, 0), min(i + n + 1, last)
        while b - a + 1 > n:
            da, db = abs(T[a] - T[i]), abs(T[b] - T[i])
            if da >= db:
                a += 1
            if db >= da:
                b -= 1
        h = max(abs(T[a] - T[i]), abs(T[b] - T[i]))
        if h <= 0:
            h = sys.float_info.min
        S = St = Stt = Sx = Stx = Sy = Sty = 0.0
        for j in range(a, b + 1):
            t = T[j] - T[i]  # centred: the same line, without losing digits
            w = (1 - (abs(t) / h) ** 3) ** 3
            S += w; St += w * t; Stt += w * t * t
            Sx += w * self.FX[j]; Stx += w * t * self.FX[j]
            Sy += w * self.FY[j]; Sty += w * t * self.FY[j]
        D = Stt * S - St * St
        if D == 0:
            return self.FX[i] * self.scale, self.FY[i] * self.scale
        return ((Sx * Stt - Stx * St) / D * self.scale, (Sy * Stt - Sty * St) / D * self.scale)

    def weighted(self, i, golay):
        w0, w1, w2 = (17, 12, -3) if golay else (3, 2, 1)
        F = self.F
        def at(p, side):
            j1, j2 = i + side, i + 2 * side
            f1, f2 = F[i] + side, F[i] + 2 * side
            def div(a, b):
                return int(a / b)
            q1 = p[j1] if F[j1] == f1 else p[i] + div(p[j1] - p[i], F[i] - F[j1] if side < 0 else F[j1] - F[i])
            if F[j1] == f1:
                q2 = p[j2] if F[j2] == f2 else p[j1] + div(p[j2] - p[j1], abs(F[j1] - F[j2]))
            elif F[j1] == f2:
                q2 = p[j1]
            else:
                q2 = p[i] + div(2 * (p[j1] - p[i]), abs(F[i] - F[j1]))
            return q1, q2
        out = []
        for p in (self.FX, self.FY):
            m1, m2 = at(p, -1)
            p1, p2 = at(p, 1)
            out.append(self.scale * (w2 * m2 + w1 * m1 + w0 * p[i] + w1 * p1 + w2 * p2) / (w0 + 2 * w1 + 2 * w2))
        return out

    def immobility(self, delay):
        n, T = self.n, self.T
        self.still = [False] * n
        if n:
            self.still[0] = True
        i = 1
        while i < n:
            if (self.FX[i], self.FY[i]) != (self.FX[i - 1], self.FY[i - 1]):
                i += 1
                continue
            a, b = i - 1, i
            while b + 1 < n and (self.FX[b + 1], self.FY[b + 1]) == (self.FX[b], self.FY[b]):
                b += 1
            if T[b] - T[a] >= delay:
                for k in range(a + 1, b + 1):
                    self.still[k] = True
            i = b + 1

    def interp(self, i, forward, f, head):
        j = i + 1 if forward else i - 1
        if head:
            HX, HY = self.HX, self.HY
            if j < 0 or j >= self.n:
                return HX[i], HY[i]
            if min(HX[i], HY[i], HX[j], HY[j]) >= 0:
                return HX[i] + int((HX[j] - HX[i]) * f + 0.5), HY[i] + int((HY[j] - HY[i]) * f + 0.5)
            return (HX[i], HY[i]) if min(HX[i], HY[i]) >= 0 else (HX[j], HY[j])
        if j < 0 or j >= self.n:
            return self.X[i], self.Y[i]
        return self.X[i] + int((self.X[j] - self.X[i]) * f + 0.5), self.Y[i] + int((self.Y[j] - self.Y[i]) * f + 0.5)


# ---- one result -------------------------------------------------------------------------------
class Definition:
    """The fields of a stored definition text (version 5) the numbers need."""

    def __init__(self, text):
        f = text.split('|')
        self.version, self.type = int(f[0]), int(f[1])
        self.measure, self.selection = int(f[2]), f[3]
        k = 6
        self.ignore = False
        if self.type in (4, 5, 9, 13, 14, 25):
            self.ignore = self.type in (4, 9) and f[6] != '0'
            k = 7
        self.mode = int(f[k])
        self.periods = []
        self.seg, self.unit = 0, 1
        if self.mode in (0, 2):
            self.seg, self.unit = int(f[k + 1]), int(f[k + 2])
            k += 3
        elif self.mode == 3:
            count = int(f[k + 1])
            k += 2
            for _ in range(count):
                self.periods.append((int(f[k + 1]) * 1000, int(f[k + 2]) * 1000))
                k += 3
        else:
            k = None
        if k is not None:
            k += 1  # filter
            self.uniform = f[k] != '0'
            self.step, self.rmin, self.rmax = (float(f[k + 1]), float(f[k + 2]), float(f[k + 3])) \
                if self.uniform else (0, 0, 0)
            self.ranges = []
            if not self.uniform:
                for r in range(int(f[k + 1])):
                    self.ranges.append((float(f[k + 3 + 3 * r]), float(f[k + 4 + 3 * r])))


def periods_of(d, track):
    if d.mode in (0, 2):
        if d.seg >= 1 and d.unit in (0, 1, 2):
            length = d.seg * (3600, 60, 1)[d.unit]
            whole = (track.T[-1] - track.T[0] + 500) // 1000
            return [(k * length * 1000, (k + 1) * length * 1000) for k in range(-(-whole // length))]
        return [(0, track.T[-1] - track.T[0])]
    return list(d.periods)


def compute(d, track, zones, arena, start_frame, start_ms, uncertain):
    """Values of types 0..19 (13: the text); uncertain collects the samples near an ellipse edge."""
    rtype, tr = d.type, track
    ids = [int(s) for s in d.selection.strip(',').split(',') if s] if d.selection.strip(',') else None
    order = [z for z in zones if z.shape in (0, 2)]
    if ids is None:
        chosen = [(z, True) for z in order] + [(z, False) for z in order if not z.arena]
    else:
        chosen = [(z, True) for z in order if z.id in ids] + \
                 [(z, False) for z in order if -z.id in ids and not z.arena]
    Z = len(chosen)
    P = periods_of(d, tr)
    if not Z or not P or not tr.n:
        return []
    nv = len(P) * Z
    val = [-1.0 if rtype in (9, 15, 16, 17, 18, 19) else 0.0] * nv
    aux = [0.0] * nv
    paux = [0.0] * len(P)
    inside, ent, ext = [0] * nv, [0] * nv, [0] * nv
    seq = []

    def hit(zone, pos):
        x, y, hx, hy = pos
        if zone.detect == 1:
            if hx < 0 or hy < 0:
                return 2
            x, y = hx, hy
        if zone.uncertain(x, y):
            uncertain.add((x, y))
        return 0 if zone.contains(x, y) else 1

    def in_period(i, p):
        s, e = P[p]
        t = tr.T[i] - start_ms
        return tr.F[i] >= start_frame and s <= e and s <= t < e

    def update(v, zone, inz, pos):
        h = 2 if pos is None else hit(zone, pos)
        if h == 2:
            ent[v] = ext[v] = 0
            return
        if (h == 0) == inz:
            ent[v], ext[v], inside[v] = int(inside[v] == 0), 0, 1
        else:
            ent[v], ext[v], inside[v] = 0, inside[v], 0

    def to_zone(zone, inz, x, y):
        return 0.0 if zone.contains(x, y) == inz else zone.outline_distance(x, y)

    def since_start(i, p, dt, begins):
        """A latency: the time elapsed from the period's start to the step's end."""
        s, e = P[p]
        end = tr.T[i] if begins else tr.T[i - 1] + dt
        return min(max(end - (start_ms + s), 0), max(0, e - s))

    def accumulate(i, p, pos, d_mm, dt, begins, ends):
        for z, (zone, inz) in enumerate(chosen):
            v = p * Z + z
            update(v, zone, inz, pos)
            was_in = (inside[v] and not ent[v]) or ext[v]
            if rtype in (0, 1) and was_in:
                val[v] += d_mm
                aux[v] += dt
            elif rtype in (2, 12) and was_in:
                val[v] += dt
            elif rtype == 3 and was_in:
                val[v] += d_mm
            elif rtype == 4 and ent[v]:
                val[v] += 1
            elif rtype == 5 and ext[v]:
                val[v] += 1
            elif rtype == 6:
                if begins:
                    aux[v] = 0
                if was_in:
                    aux[v] += dt
                    val[v] = max(val[v], aux[v])
                else:
                    aux[v] = 0
            elif rtype == 7:
                if was_in:
                    aux[v] += dt
                if ext[v] or ends:
                    if aux[v] > 0 and (val[v] == 0 or aux[v] < val[v]):
                        val[v] = aux[v]
                    aux[v] = 0
            elif rtype == 8:
                if was_in:
                    val[v] += dt
                if ent[v] or (begins and was_in):
                    aux[v] += 1
            elif rtype == 9:
                if ent[v] and val[v] < 0:
                    val[v] = since_start(i, p, dt, begins)
            elif rtype in (10, 11) and was_in:
                aux[v] += dt
                if tr.still[i] == (rtype == 11):
                    val[v] += dt
            elif rtype == 13 and (ent[v] or (begins and was_in)):
                seq.append('%d:%d;' % (p, zone.id if inz else -zone.id))
            elif rtype == 14 and (ent[v] or (begins and was_in)):
                val[v] += 1
            elif rtype == 15:
                if inside[v] and val[v] < 0:
                    val[v] = since_start(i, p, dt, begins)
            elif rtype in (16, 17, 18, 19) and pos is not None:
                px, py = (pos[2], pos[3]) if rtype >= 18 else (pos[0], pos[1])
                if px < 0 or py < 0:
                    continue
                if rtype in (16, 18):
                    if val[v] != 0:
                        dd = to_zone(zone, inz, px, py)
                        if val[v] < 0 or dd < val[v]:
                            val[v] = dd
                else:
                    val[v] = max(val[v], to_zone(zone, inz, px, py))
        if rtype == 3:
            paux[p] += d_mm

    first, prev_in = True, [False] * len(P)
    # Undetected samples at the end make no step: the last detected one ends the track.
    last_detected = max((i for i in range(tr.n) if tr.X[i] >= 0), default=-1)
    for i in range(tr.n):
        if tr.X[i] < 0:
            continue
        cur_in = [in_period(i, p) for p in range(len(P))]
        pos = (tr.X[i], tr.Y[i], tr.HX[i], tr.HY[i])
        if first:
            first = False
            for p in range(len(P)):
                for z, (zone, inz) in enumerate(chosen):
                    v = p * Z + z
                    h = hit(zone, pos)
                    inside[v] = int(h != 2 and (h == 0) == inz)
                    if not cur_in[p]:
                        continue
                    if inside[v]:
                        if rtype == 4 and not d.ignore:
                            val[v] += 1
                        elif rtype == 8:
                            aux[v] = 1
                        elif rtype == 9 and not d.ignore:
                            val[v] = 0
                        elif rtype == 13:
                            seq.append('%d:%d;' % (p, zone.id if inz else -zone.id))
                        elif rtype == 14:
                            val[v] += 1
                        elif rtype == 15:
                            val[v] = 0
                    if rtype in (16, 17):
                        val[v] = to_zone(zone, inz, pos[0], pos[1])
                    elif rtype in (18, 19):
                        val[v] = to_zone(zone, inz, pos[2], pos[3]) if min(pos[2], pos[3]) >= 0 else -1.0
            prev_in = cur_in
            continue
        # The step starts at the sample before, detected or not.
        dt = tr.T[i] - tr.T[i - 1]
        dd = tr.D[i] - tr.D[i - 1]
        lost = tr.X[i - 1] < 0
        last = i == last_detected
        for p in range(len(P)):
            s, e = P[p]
            begins = cur_in[p] and (tr.F[i] == start_frame or not prev_in[p])
            leaves = not cur_in[p] and tr.F[i] > start_frame and prev_in[p]
            if cur_in[p] and not begins:
                accumulate(i, p, pos, dd, dt, False, last)
            elif leaves:
                part = min(max(e + start_ms - tr.T[i - 1], 0), max(dt, 0))
                f = part / dt if dt > 0 else 0
                if lost:
                    # Where the animal was at the period's end is unknown: undecided.
                    accumulate(i, p, None, 0.0, part, False, True)
                    continue
                c, h = tr.interp(i - 1, True, f, False), tr.interp(i - 1, True, f, True)
                accumulate(i, p, (c[0], c[1], h[0], h[1]), dd * f, part, False, True)
            elif begins:
                # The zones are placed where the animal stood at the period's start first, and the
                # part of the step is credited as it stood there.
                raw = tr.T[i] - (start_ms + s)
                part = min(max(raw, 0), max(dt, 0))
                f = part / dt if dt > 0 else 0
                # A period beginning on the sample itself, or after an undetected one, has the
                # sample's answer as its one update, which keeps the entry made on it.
                if raw > 0 and not lost:
                    c, h = tr.interp(i, False, f, False), tr.interp(i, False, f, True)
                    for z, (zone, inz) in enumerate(chosen):
                        update(p * Z + z, zone, inz, (c[0], c[1], h[0], h[1]))
                accumulate(i, p, pos, dd * f, part, True, last)
            else:
                for z, (zone, inz) in enumerate(chosen):
                    update(p * Z + z, zone, inz, pos)
        prev_in = cur_in
    if rtype == 13:
        return ''.join(seq)

    scale2 = tr.scale * tr.scale
    out = list(val)
    # The last time segment, cut by the test's end, lasts as long as the part the test holds.
    cut = d.mode in (0, 2) and d.seg >= 1 and d.unit in (0, 1, 2)
    for p in range(len(P)):
        length = (min(P[p][1], max(tr.T[-1] - tr.T[0], P[p][0])) if cut else P[p][1]) - P[p][0]
        row = range(p * Z, (p + 1) * Z)
        for z, (zone, inz) in enumerate(chosen):
            v = p * Z + z
            surface = (zone.area if inz else arena.area - zone.area) * scale2
            if rtype in (0, 1):
                out[v] = val[v] / (aux[v] / 1000) if aux[v] > 0 else 0.0
            elif rtype in (2, 3, 6, 7, 8, 12):
                x = val[v]
                if rtype == 8:
                    x = x / aux[v] if aux[v] > 0 else (0.0 if x > 0 else x)
                m = 0 if rtype == 12 else d.measure
                if rtype in (6, 7, 8):
                    m = 0
                if m == 0:
                    out[v] = x if rtype == 3 else x / 1000
                elif m == 1:
                    if rtype == 3:
                        out[v] = x * 100 / paux[p] if paux[p] else 0.0
                    else:
                        out[v] = x * 100 / length if length > 0 else 0.0
                elif m == 2:
                    total = sum(val[k] for k in row)
                    out[v] = x * 100 / total if total else 0.0
                elif m == 3:
                    out[v] = (x if rtype == 3 else x / 1000) / surface if surface > 0 else 0.0
                elif m == 4:
                    a = arena.area * scale2
                    out[v] = (x if rtype == 3 else x / 1000) * (surface / a) if a > 0 else 0.0
            elif rtype in (9, 15) and val[v] >= 0:
                out[v] = val[v] / 1000
            elif rtype in (10, 11):
                if d.measure == 0:
                    out[v] = val[v] / 1000
                elif d.measure == 1:
                    out[v] = val[v] * 100 / length if length > 0 else 0.0
                elif d.measure == 2:
                    out[v] = val[v] * 100 / aux[v] if aux[v] else 0.0
            elif rtype in (16, 17, 18, 19) and val[v] >= 0:
                out[v] = val[v] * tr.scale
    return out


def speed_ranges(d, speeds, total):
    length = d.seg * (3600, 60, 1)[d.unit] if d.unit in (0, 1, 2) else 0
    if d.uniform:
        if d.step <= 0 or not speeds:
            return []
        top = d.rmax if d.rmax > 0 else max(speeds)
        ranges = [(d.rmin + k * d.step, d.rmin + (k + 1) * d.step)
                  for k in range(int((top - d.rmin) / d.step) + 1)]
    else:
        ranges = d.ranges
    if not ranges or total == 0:
        return []
    out = [0.0] * len(ranges)
    for k, s in enumerate(speeds):
        w = max(length if (k + 1) * length < total else total - k * length, 0)
        for r, (low, high) in enumerate(ranges):
            if low <= s < high:
                out[r] += w
    return [100 * o / total for o in out]


def check_summary(track, settings, first, start_ms, end_ms, stored):
    """The Tests row's duration, distance, speeds and immobile seconds; what differs."""
    T = track.T
    valid = first >= 0 and end_ms > start_ms
    duration = (end_ms - start_ms + 500) // 1000 if valid else (T[-1] - T[0] + 500) // 1000
    distance = track.D[-1] if track.n > 1 else 0.0
    speeds = [(track.D[i] - track.D[i - 1]) * 1000 / (T[i] - T[i - 1]) for i in range(1, track.n) if T[i] > T[i - 1]]
    raws = [math.hypot(track.X[i] - track.X[i - 1], track.Y[i] - track.Y[i - 1]) * track.scale * 1000 / (T[i] - T[i - 1])
            for i in range(1, track.n) if T[i] > T[i - 1]]
    top = max([0.0] + speeds)
    raw_top = max([0.0] + raws) if settings.method or settings.minmove else top
    still = sum(T[i] - T[i - 1] for i in range(1, track.n) if track.still[i]) // 1000
    mine = (duration, distance, distance / duration if duration > 0 else 0.0, top, raw_top, still)
    names = ('duration', 'distance', 'average speed', 'maximum speed', 'maximum raw speed', 'immobile seconds')
    # The row keeps 15 digits.
    return [f'{n} {a!r} stored {b!r}' for n, a, b in zip(names, mine, stored) if abs(a - b) > 1e-9 * max(1.0, abs(a))]


# ---- the check --------------------------------------------------------------------------------
def f32(v):
    return struct.unpack('f', struct.pack('f', v))[0]


def main():
    ap = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    ap.add_argument('file')
    ap.add_argument('--test', type=int)
    ap.add_argument('--show', action='store_true', help='print every value')
    args = ap.parse_args()
    db = sqlite3.connect('file:%s?mode=ro' % args.file, uri=True)
    settings = Settings(db)
    protocols = {}
    for pid, length, unit, delay, dunit in db.execute(
            'select Id, RulerLength, RulerUnit, InactivityDelay, InactivityUnit from Protocols'):
        zones = [Zone(*row) for row in db.execute(
            'select Id, Name, bArena, TypeRect, Points, DetectInZone from Zones where IdProtocol=? '
            'order by Ordre, rowid', (pid,))]
        hidden = db.execute("select count(*) from Zones where IdProtocol=? and HiddenZone<>''", (pid,)).fetchone()[0]
        ruler = next((z for z in zones if z.shape == 4), None)
        pixels = math.hypot(ruler.r - ruler.l, ruler.b - ruler.t) if ruler else 0
        scale = ((length if unit else (length or 0) * 10) / pixels) if pixels else 0.0
        delay_ms = (delay or 0) * {0: 1, 1: 1000, 2: 60000}.get(dunit, 0)
        protocols[pid] = (zones, scale, delay_ms, hidden)
    definitions = {}
    for rid, pid, name, config in db.execute('select Id, IdProtocol, Name, Config from Results'):
        definitions.setdefault(pid, []).append((rid, name, config))
    videos = dict(db.execute('select Id, ListePoints from Videos'))
    compared = differ = 0
    query = "select t.Id, t.Title, t.IdProtocol, t.Source, t.InfosAnalyse, t.AdjustArena, t.IdArena, " \
            'p.HeadDetection, p.PointsAnalyse from Tests t join TestsPoints p on p.Id = t.Id where t.DateAnalyse <> 0'
    for tid, title, pid, source, infos, adjust, id_arena, heads, blob in db.execute(query).fetchall():
        if args.test is not None and tid != args.test or not blob or pid not in protocols:
            continue
        zones, scale, delay_ms, hidden = protocols[pid]
        times = frame_times(videos.get(source))
        if times is None:
            print(f'test {tid} {title}: its video has no frame times; skipped')
            continue
        track = Track(decode_track(blob, heads, times), scale, settings, delay_ms)
        info = (infos or '').split('|')
        first, start_ms, last, end_ms = (int(info[k]) if len(info) > k else -1 for k in (1, 2, 5, 6))
        if not (first >= 0 and last > first):
            start_ms = track.T[0]
        start_frame = first
        arena = next((z for z in zones if z.arena), None)
        print(f'test {tid} {title}: {track.n} samples, scale {scale:.6g} mm/px, distance {track.D[-1]:.3f} mm')
        summary = db.execute('select Duration, Distance, AverageSpeed, MaxSpeed, MaxRawSpeed, Inactive from Tests '
                             'where Id=?', (tid,)).fetchone()
        bad = check_summary(track, settings, first, start_ms, end_ms, summary)
        compared += len(summary)
        differ += len(bad)
        print('  summary columns: ' + ('as recomputed' if not bad else 'DIFFER: ' + '; '.join(bad)))
        if adjust or (id_arena is not None and id_arena >= 0) or hidden or not arena or not all(z.supported for z in zones):
            print('  zones, arena adjustment or hiding places this check does not cover; skipped')
            continue
        total_seconds = (end_ms - start_ms + 500) // 1000 if first >= 0 and end_ms > start_ms \
            else (track.T[-1] - track.T[0] + 500) // 1000
        for rid, name, config in definitions.get(pid, []):
            try:
                d = Definition(config)
            except (ValueError, IndexError):
                print(f'  {name}: definition text not read; skipped')
                continue
            if d.type > 19 or d.mode not in (0, 2, 3) or d.version < 5:
                print(f'  {name}: type {d.type}, period mode {d.mode}: not covered')
                continue
            uncertain = set()
            mine = compute(d, track, zones, arena, start_frame, start_ms, uncertain)
            if d.type == 1:
                # The averaging periods' speeds, shared out over the ranges.
                mine = speed_ranges(d, mine, total_seconds)
            row = db.execute('select Data from ReportsData where IdReport=? and IdTest=?', (rid, tid)).fetchone()
            if row is None or row[0] is None or len(row[0]) < 8:
                print(f'  {name}: nothing cached; computed {mine if args.show else len(mine)}')
                continue
            data = row[0]
            magic, dtype = struct.unpack_from('<ii', data)
            if magic != 10001 or dtype != d.type:
                print(f'  {name}: cached row of another kind')
                continue
            if d.type == 13:
                cached = data[8:].decode('utf-8')
                compared += 1
                ok = cached == mine
                differ += not ok
                print(f'  {name}: zone sequence {"same" if ok else "DIFFERS"}')
                continue
            cached = list(struct.unpack_from('<%df' % ((len(data) - 8) // 4), data, 8))
            bad = [(k, a, b) for k, (a, b) in enumerate(zip(mine, cached))
                   if abs(f32(a) - b) > 2e-7 * max(1.0, abs(b))]
            if len(mine) != len(cached):
                bad.append(('count', len(mine), len(cached)))
            compared += len(cached)
            differ += len(bad)
            note = f' ({len(uncertain)} positions within a pixel of an ellipse)' if bad and uncertain else ''
            print(f'  {name}: {len(cached)} values, {"all within float rounding" if not bad else "DIFFER"}{note}')
            for k, a, b in bad[:8]:
                print(f'    value {k}: recomputed {a!r}, cached {b!r}')
            if args.show:
                print('    ' + ' '.join('%.6g' % v for v in mine))
    print(f'{compared} cached values compared, {differ} differ')
    return 1 if differ else 0


if __name__ == '__main__':
    sys.exit(main())
