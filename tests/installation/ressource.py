"""Prints the strings of the version resource of a Windows module, one
KEY=VALUE a line (FileDescription, FileVersion, ProductName, ...).

    python3 ressource.py korvane.dll
"""
import re
import sys

CLES = ("CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
        "OriginalFilename", "ProductName", "ProductVersion")

octets = open(sys.argv[1], "rb").read()
for cle in CLES:
    # A String entry: its key in UTF-16LE, NUL, padding to 32 bits, the value.
    motif = re.escape(cle.encode("utf-16-le")) + rb"\x00\x00(?:\x00\x00)?((?:[^\x00].|\x00[^\x00])*?)\x00\x00"
    trouve = re.search(motif, octets, re.S)
    if trouve:
        print(f"{cle}={trouve.group(1).decode('utf-16-le', 'replace')}")
