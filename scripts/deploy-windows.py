#!/usr/bin/env python3
"""Puts a Windows program and every DLL it needs into one folder, by what the binaries import.

Each binary's imports are read with objdump -p. An imported DLL found in one of the search
folders is copied beside the program and its own imports are followed; a Windows system DLL
is left to Windows. Anything else stops the deployment: nothing is copied by guesswork, and
nothing the program needs is left out.

  deploy-windows.py --objdump OBJDUMP --dest DIR --search DIR [--search DIR ...]
                    --binary FILE [--binary FILE ...] [--plugin FILE=SUBFOLDER ...]

Binaries go to DEST, plugins (loaded by Qt at run time, so imported by nothing) to
DEST/SUBFOLDER. Prints one line per file shipped.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys

# DLLs that every supported Windows (10 and 11) has in its system folder. A name missing here
# fails the deployment until someone decides where it comes from.
SYSTEM_DLLS = {
    "advapi32.dll", "authz.dll", "bcrypt.dll", "comctl32.dll", "comdlg32.dll", "crypt32.dll",
    "d2d1.dll", "d3d11.dll", "d3d12.dll", "d3d9.dll", "dcomp.dll", "dnsapi.dll", "dwmapi.dll",
    "dwrite.dll", "dxgi.dll", "gdi32.dll", "imm32.dll", "iphlpapi.dll", "kernel32.dll", "mpr.dll",
    "msvcrt.dll", "ncrypt.dll", "netapi32.dll", "ntdll.dll", "ole32.dll", "oleaut32.dll",
    "opengl32.dll", "rpcrt4.dll", "secur32.dll", "setupapi.dll", "shcore.dll", "shell32.dll",
    "shlwapi.dll", "user32.dll", "userenv.dll", "uxtheme.dll", "version.dll", "winmm.dll",
    "winhttp.dll", "winspool.drv", "ws2_32.dll", "wtsapi32.dll",
}


def is_system_dll(name):
    lower = name.lower()
    return lower in SYSTEM_DLLS or lower.startswith(("api-ms-win-", "ext-ms-win-"))


def imports(objdump, binary):
    out = subprocess.run([objdump, "-p", binary], check=True, capture_output=True, text=True).stdout
    return re.findall(r"^\s*DLL Name:\s*(\S+)\s*$", out, re.MULTILINE)


def find(name, folders):
    for folder in folders:
        try:
            entries = os.listdir(folder)
        except FileNotFoundError:
            continue
        for entry in entries:
            if entry.lower() == name.lower():
                return os.path.join(folder, entry)
    return None


def deploy(objdump, dest, search, binaries, plugins):
    os.makedirs(dest, exist_ok=True)
    shipped = {}  # lower-case name -> path shipped
    queue = []
    for source, sub in [(b, "") for b in binaries] + plugins:
        target_dir = os.path.join(dest, sub)
        os.makedirs(target_dir, exist_ok=True)
        target = os.path.join(target_dir, os.path.basename(source))
        if os.path.abspath(source) != os.path.abspath(target):
            shutil.copy2(source, target)
        print(os.path.relpath(target, dest))
        queue.append(target)
    missing = []
    while queue:
        binary = queue.pop()
        for name in imports(objdump, binary):
            if name.lower() in shipped or is_system_dll(name):
                continue
            found = find(name, search)
            if not found:
                missing.append(f"{name} (imported by {os.path.relpath(binary, dest)})")
                shipped[name.lower()] = None
                continue
            target = os.path.join(dest, os.path.basename(found))
            shutil.copy2(found, target)
            shipped[name.lower()] = target
            print(os.path.relpath(target, dest))
            queue.append(target)
    if missing:
        sys.exit("deploy-windows: neither shipped nor a Windows system DLL: " + ", ".join(sorted(missing)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--dest", required=True)
    parser.add_argument("--search", action="append", default=[])
    parser.add_argument("--binary", action="append", default=[])
    parser.add_argument("--plugin", action="append", default=[], help="FILE=SUBFOLDER")
    args = parser.parse_args()
    plugins = [tuple(p.rsplit("=", 1)) for p in args.plugin]
    deploy(args.objdump, args.dest, args.search, args.binary, plugins)


if __name__ == "__main__":
    main()
