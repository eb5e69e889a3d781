#!/usr/bin/python3
"""Plain MaxRects (best-area-fit, no rotation) used to check the engine's packer.

Reads cases from stdin, one command a line:
    bin W H      start a new bin
    ins w h      insert; prints "ins x y w h" ((0 0 0 0) when refused)
    reset W H    resize; prints "reset 1" or "reset 0"
    end          prints "free x y w h ..." (the free list in order), then "end"
"""
import sys


def contains(outer, inner):
    ox, oy, ow, oh = outer
    ix, iy, iw, ih = inner
    return ix >= ox and iy >= oy and ix + iw <= ox + ow and iy + ih <= oy + oh


def intersects(a, b):
    ax, ay, aw, ah = a
    bx, by, bw, bh = b
    return ax < bx + bw and bx < ax + aw and ay < by + bh and by < ay + ah


class Bin:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.used = []
        self.free = [(0, 0, w, h)] if w > 0 and h > 0 else []

    def choose(self, w, h):
        best = None
        best_score = None
        for f in self.free:
            fx, fy, fw, fh = f
            if fw < w or fh < h:
                continue
            score = (fw * fh - w * h, min(fw - w, fh - h))
            if best_score is None or score < best_score:
                best, best_score = f, score
        return best

    def pieces(self, f, u):
        fx, fy, fw, fh = f
        ux, uy, uw, uh = u
        out = []
        overlap_x = ux < fx + fw and ux + uw > fx
        overlap_y = uy < fy + fh and uy + uh > fy
        if overlap_x:
            if fy < uy:
                out.append((fx, fy, fw, uy - fy))
            if fy + fh > uy + uh:
                out.append((fx, uy + uh, fw, fy + fh - (uy + uh)))
        if overlap_y:
            if fx < ux:
                out.append((fx, fy, ux - fx, fh))
            if fx + fw > ux + uw:
                out.append((ux + uw, fy, fx + fw - (ux + uw), fh))
        return out

    def place(self, u):
        staged = []
        i = 0
        while i < len(self.free):
            f = self.free[i]
            if not intersects(f, u):
                i += 1
                continue
            last = self.free.pop()
            if i < len(self.free):
                self.free[i] = last
            earlier = len(staged)  # staged[:earlier] came from previous splits
            for p in self.pieces(f, u):
                earlier = self.stage(staged, earlier, p)
        # Old free rectangles drop the staged pieces they contain.
        for f in self.free:
            j = 0
            while j < len(staged):
                if contains(f, staged[j]):
                    staged[j] = staged[-1]
                    staged.pop()
                else:
                    j += 1
        self.free.extend(staged)

    @staticmethod
    def stage(staged, earlier, p):
        """Adds piece p; returns the new count of pieces from previous splits."""
        k = 0
        while k < earlier:
            if contains(staged[k], p):
                return earlier
            if contains(p, staged[k]):
                # The slot takes the entry just before this split's pieces, that slot the last one.
                earlier -= 1
                staged[k] = staged[earlier]
                staged[earlier] = staged[-1]
                staged.pop()
            else:
                k += 1
        staged.append(p)
        return earlier

    def insert(self, w, h):
        if w <= 0 or h <= 0:
            return (0, 0, 0, 0)
        f = self.choose(w, h)
        if f is None:
            return (0, 0, 0, 0)
        u = (f[0], f[1], w, h)
        self.place(u)
        self.used.append(u)
        return u

    def reset(self, w, h):
        if w <= 0 or h <= 0:
            return False
        if (w, h) == (self.w, self.h):
            return True
        if any(x + uw > w or y + uh > h for x, y, uw, uh in self.used):
            return False
        self.w, self.h = w, h
        self.free = [(0, 0, w, h)]
        for u in self.used:
            self.place(u)
        return True


def main():
    out = []
    b = None
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        cmd, args = parts[0], [int(v) for v in parts[1:]]
        if cmd == "bin":
            b = Bin(*args)
        elif cmd == "ins":
            out.append("ins %d %d %d %d" % b.insert(*args))
        elif cmd == "reset":
            out.append("reset %d" % (1 if b.reset(*args) else 0))
        elif cmd == "end":
            out.append("free" + "".join(" %d %d %d %d" % f for f in b.free))
            out.append("end")
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
