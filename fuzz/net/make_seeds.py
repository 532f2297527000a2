#!/usr/bin/env python3
# Writes the seed files of fuzz_net_voice: the voice tests' packets (the stand-in's 20 ms tone
# frames inside 1040-byte voice packets) as link records, and a bare tone for the decoder.
import math
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def tone(ms, hz=440, amp=8000):
    out, phase = b'', 0
    for m in range(0, ms, 20):
        n = 11000 * min(20, ms - m) // 1000
        samples = bytes((int(round(amp * math.sin(2 * math.pi * hz * (phase + i) / 11000))) >> 8) & 0xff for i in range(n))
        out += bytes([0xA5, n & 0xff, n >> 8]) + samples
        phase += n
    return out


def packet(user, data, relay=255):
    return struct.pack('<IIi', user & 0xffffffff, user >> 32, len(data)) + data + bytes(1024 - len(data)) + bytes([relay, 0, 0, 0])


def record(link, b): return bytes([link]) + struct.pack('<H', len(b)) + b


def user(i): return 0x0110000100000200 + i


def main():
    d = os.path.join(here, 'seeds', 'net_voice')
    os.makedirs(d, exist_ok=True)
    seeds = {
        'tone_40ms.bin': tone(40),
        'packets.bin': record(0, packet(user(0), tone(40))) + record(1, packet(user(2), tone(60), 3)) +
        record(2, packet(user(3), tone(20))) + record(3, packet(user(0), tone(20))),
        'relay_forged.bin': record(0, packet(user(0), tone(40), 9)) + record(0, packet(user(0), tone(40), 0)) +
        record(4, packet(user(0), tone(40))) + record(0, packet(user(0), tone(40))[:1000]),
    }
    for name, b in seeds.items():
        with open(os.path.join(d, name), 'wb') as f:
            f.write(b)


if __name__ == '__main__':
    main()
