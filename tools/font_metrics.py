"""Advance widths of a TrueType font's characters, read from its own tables, so that a caption can be
wrapped at the width it takes when drawn (no imaging library is needed)."""

import struct


class FontError(Exception):
    pass


class Font:
    def __init__(self, path):
        try:
            with open(path, "rb") as f:
                data = f.read()
            tables = {}
            count = struct.unpack_from(">H", data, 4)[0]
            for i in range(count):
                tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
                tables[tag.decode("latin-1")] = (offset, length)
            self.units = struct.unpack_from(">H", data, tables["head"][0] + 18)[0]
            metrics = struct.unpack_from(">H", data, tables["hhea"][0] + 34)[0]
            hmtx = tables["hmtx"][0]
            self.advances = [struct.unpack_from(">H", data, hmtx + 4 * i)[0] for i in range(metrics)]
            self.glyphs = self._cmap(data, tables["cmap"][0])
        except (OSError, KeyError, struct.error) as e:
            raise FontError("%s: cannot read its metrics (%s)" % (path, e))
        if not self.units or not self.advances or not self.glyphs:
            raise FontError("%s: no character widths in it" % path)

    @staticmethod
    def _cmap(data, base):
        count = struct.unpack_from(">H", data, base + 2)[0]
        for i in range(count):
            platform, encoding, offset = struct.unpack_from(">HHI", data, base + 4 + 8 * i)
            at = base + offset
            if (platform, encoding) in ((3, 1), (0, 3)) and struct.unpack_from(">H", data, at)[0] == 4:
                segs = struct.unpack_from(">H", data, at + 6)[0] // 2
                ends = struct.unpack_from(">%dH" % segs, data, at + 14)
                starts = struct.unpack_from(">%dH" % segs, data, at + 16 + 2 * segs)
                deltas = struct.unpack_from(">%dh" % segs, data, at + 16 + 4 * segs)
                ranges_at = at + 16 + 6 * segs
                ranges = struct.unpack_from(">%dH" % segs, data, ranges_at)
                glyphs = {}
                for s in range(segs):
                    for c in range(starts[s], min(ends[s], 0xFFFE) + 1):
                        if ranges[s] == 0:
                            g = (c + deltas[s]) & 0xFFFF
                        else:
                            p = ranges_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                            g = struct.unpack_from(">H", data, p)[0]
                            g = (g + deltas[s]) & 0xFFFF if g else 0
                        glyphs[c] = g
                return glyphs
        return {}

    def width(self, text, size):
        """The advance of `text` drawn `size` pixels high, in pixels."""
        last = self.advances[-1]
        total = 0
        for ch in text:
            g = self.glyphs.get(ord(ch), 0)
            total += self.advances[g] if g < len(self.advances) else last
        return total * size / self.units
