#!/usr/bin/env python3
"""A scripted PHD2 event server on 127.0.0.1 for the whole-program checks.

On connect it says what PHD2 says while it guides; once the file GO exists (made when
recording has started) it sends one GuideStep a half second for each row of a tracking data
file (its X and Y errors as dx and dy), then keeps the connection open. Requests are answered
with an error, as a PHD2 without the asked-for device answers; get_pixel_scale is answered
with VELMORA_PHD2_PIXEL_SCALE (arcseconds per pixel) when that is set.

Usage: scripted-phd2.py PORT-FILE ROWS-FILE GO-FILE
  PORT-FILE: the port it listens on is written here once it listens.
"""
import json
import os
import socket
import sys
import threading
import time

port_file, rows_file, go_file = sys.argv[1:4]
pixel_scale = float(os.environ["VELMORA_PHD2_PIXEL_SCALE"]) if os.environ.get("VELMORA_PHD2_PIXEL_SCALE") else None


def event(name, **fields):
    message = {"Event": name, "Timestamp": time.time(), "Host": "scripted", "Inst": 1}
    message.update(fields)
    return (json.dumps(message) + "\r\n").encode()


def rows():
    with open(rows_file, encoding="ascii") as f:
        for line in f:
            parts = line.split()
            if len(parts) >= 2:
                yield float(parts[0]), float(parts[1])


def answer_requests(conn):
    buffered = b""
    while True:
        try:
            data = conn.recv(4096)
        except OSError:  # the program went away
            return
        if not data:
            return
        buffered += data
        while b"\n" in buffered:
            line, buffered = buffered.split(b"\n", 1)
            try:
                request = json.loads(line)
            except ValueError:
                continue
            if "id" in request:
                reply = {"jsonrpc": "2.0", "error": {"code": 1, "message": "no such device"},
                         "id": request["id"]}
                if request.get("method") == "get_pixel_scale" and pixel_scale is not None:
                    reply = {"jsonrpc": "2.0", "result": pixel_scale, "id": request["id"]}
                conn.sendall((json.dumps(reply) + "\r\n").encode())


def serve(conn):
    try:
        send_script(conn)
    except OSError:  # the program went away
        pass


def send_script(conn):
    conn.sendall(event("Version", PHDVersion="2.6.13", PHDSubver="", OverlapSupport=True, MsgVersion=1)
                 + event("StartGuiding") + event("AppState", State="Guiding"))
    threading.Thread(target=answer_requests, args=(conn,), daemon=True).start()
    while not os.path.exists(go_file):
        time.sleep(0.1)
    time.sleep(0.5)
    for frame, (dx, dy) in enumerate(rows(), start=1):
        conn.sendall(event("GuideStep", Frame=frame, Time=frame * 0.5, Mount="On Camera", dx=dx, dy=dy,
                           RADistanceRaw=dx, DECDistanceRaw=dy, StarMass=50000, SNR=40.0, HFD=2.1))
        time.sleep(0.5)


server = socket.create_server(("127.0.0.1", 0))
with open(port_file + ".part", "w") as f:
    f.write(str(server.getsockname()[1]))
os.replace(port_file + ".part", port_file)
while True:
    connection, _ = server.accept()
    threading.Thread(target=serve, args=(connection,), daemon=True).start()
