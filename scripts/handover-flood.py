#!/usr/bin/env python3
"""Opens many connections to a hand-over socket, each sending a megabyte without ending its message, and holds them
open: the flood bench_handover_flood measures.  Usage: handover-flood.py PATH [CONNECTIONS] [SECONDS]"""
import socket
import sys
import time

path = sys.argv[1]
count = int(sys.argv[2]) if len(sys.argv) > 2 else 1000
hold = float(sys.argv[3]) if len(sys.argv) > 3 else 15
chunk = b"x" * (1 << 20)
held = []
for _ in range(count):
    s = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    try:
        s.connect(path)
        s.setblocking(False)
        held.append([s, 0])
    except OSError:
        s.close()
end = time.time() + hold
while time.time() < end:
    for entry in held:
        if entry[1] >= len(chunk):
            continue
        try:
            entry[1] += entry[0].send(chunk[entry[1]:entry[1] + 65536])
        except BlockingIOError:
            pass
        except OSError:
            entry[1] = len(chunk)
    time.sleep(0.01)
print(f"{len(held)} connections opened")
