#!/usr/bin/env python3
"""Writes the packaged seeds of the assign fuzz target from its plain seeds: the image as the
one item of a package, once with a record of its own size and once with a record that claims
more bytes than the stream holds (refused by the package loader)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
seeds = os.path.join(here, "seeds", "assign")

for name in ("grid", "wide_section7"):
    with open(os.path.join(seeds, name), "rb") as f:
        image = f.read()
    for tag, record in (("packaged", len(image)), ("packaged_past_end", len(image) + 64)):
        with open(os.path.join(seeds, "%s_%s" % (tag, name)), "wb") as f:
            f.write(b"FHM" + struct.pack("<II", len(image), record) + image)
