#!/usr/bin/env python3
"""Writes the seeds of the app targets from the cases of the app's tests: gfx_settings.ini files,
language.cfg contents with registry values, and command lines (arguments cut by zero bytes)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def write(target, name, data):
    folder = os.path.join(here, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


saved = (b"# --- Display Settings ---\n"
         b"display_resolution = 2560x1440\n"
         b"display_resolution_windowed = 1280x720\n"
         b"refresh_rate = 144\n"
         b"fullscreen_init = true\n"
         b"aspect_ratio = 16:10\n"
         b"antialias = 1.5\n"
         b"vsync = true\n"
         b"\n# --- Debug Settings ---\n"
         b"fake_fullscreen = false\n")
write("settings_file", "saved", saved)
write("settings_file", "one_line", b"display_resolution = 1600x900\n")
write("settings_file", "crlf_upper", b"vsync = TRUE\r\nrefresh_rate = 75\r\naspect_ratio = 2.35:1 \r\n")
write("settings_file", "windowed_first",
      b"display_resolution_windowed = 800x600\ndisplay_resolution = 1600x900\nvsync =\nvsync = true\n")
write("settings_file", "not_numbers", b"display_resolution = widexhigh\nrefresh_rate = fast\nantialias = nan\n")
write("settings_file", "long_line",
      b"refresh_rate = 75\n" + b"x" * 1100 + b"\ndisplay_resolution = 1920x1080\nfullscreen_init = true\nantialias = 2\n")
write("settings_file", "negative", b"display_resolution_windowed = -1x720\nantialias = 1e30\n")
# A factor that overflows falls back with a width whose float rounds below 2^32.
write("settings_file", "negative_rounding", b"display_resolution_windowed = -140x720\nantialias = 1e30\n")


def split(*items):
    head = b"".join(struct.pack("<H", len(i)) for i in items)
    return head + b"".join(items)


for name, cfg, reg in (("file_fr", b"FR", b"1041"), ("file_pl", b"PL", b""), ("file_newline", b"FR\n", b"1031"),
                       ("short", b"F", b"1036"), ("lower", b"fr", b"2057"), ("unknown", b"XX", b"abc")):
    write("language_file", name, split(cfg, reg))

for name, args in (("id", [b"orv7", b"+connect_lobby", b"109775241234567890"]),
                   ("spaced_program", [b"/opt/my games/orv7", b"+connect_lobby", b"42", b"extra"]),
                   ("largest", [b"orv7", b"+connect_lobby", b"18446744073709551615"]),
                   ("not_a_number", [b"orv7", b"+connect_lobby", b"12ab"]),
                   ("long_id", [b"orv7", b"+connect_lobby", b"7" * 300]),
                   ("missing_id", [b"orv7", b"+connect_lobby"]),
                   ("later", [b"orv7", b"-w", b"+connect_lobby", b"5"]),
                   ("quoted", [b"orv7", b"+connect_lobby", b"a \"b\" \\\\c"])):
    write("command_line", name, b"\0".join(args))


# Lobby-data texts: the search conditions and published values of the lobby-data tests, then the
# found lobby's texts (search keys, owner, private slots) cut by zero bytes.
def lobby(conditions, values, texts):
    return (bytes(x & 0xFF for x in conditions) + struct.pack("<10i", *values) +
            b"\0".join(t.encode() for t in texts))


criteria = [1, 2, 0, 0, 0, 5, 30, 0, 0, 1, 0, 7, 2, 0]
criteria3 = [0, 3, 0, 4, 0, 0, 99, 0, 100, 0, 0, 0, 0, 2]
# compatibility, enable join, mission, stage, skills, catalogue, map, time limit, rule, point
published3 = [1011, 0, 3, 0, 0, 0, 0, 10, 0, 0]
published2 = [1011, 0, 2, 0, 1, 2, 0, 10, 0, -4]
found = ["1011", "2", "0", "0", "1", "2", "0", "10", "0", "7", "01100001000000020001", "2", "1"]
write("lobby_data_text", "matching", lobby(criteria, published2, found))
write("lobby_data_text", "capital", lobby(criteria3, published3, ["1011", "3", "0", "4", "", "0", "2"]))
write("lobby_data_text", "absent", lobby(criteria, published3, []))
write("lobby_data_text", "junk", lobby(criteria, published2, [" 12", "-3", "12x", "", "0x10", "+5"]))
write("lobby_data_text", "long", lobby(criteria3, published2,
                                       ["01234567890123456", "2147483648", "-2147483648"] * 4))
