"""Writes the seed corpora of the fuzz targets (fuzz/corpus/<target>/). The
seeds are committed; rerun this script only to change them:

    fuzz/construit.sh && python3 fuzz/fabrique_corpus.py

The tables seeds take the tables that the fuzz build makes from the sources
of the end-to-end cases (build-fuzz/tables/)."""
import os
import struct
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
RACINE = os.path.dirname(ICI)
sys.path.insert(0, os.path.join(RACINE, "tests", "bout_en_bout"))
from rpss import rpss  # noqa: E402

CORPUS = os.path.join(ICI, "corpus")
TABLES = os.path.join(RACINE, "build-fuzz", "tables")


def ecrit(cible, nom, octets):
    dossier = os.path.join(CORPUS, cible)
    os.makedirs(dossier, exist_ok=True)
    with open(os.path.join(dossier, nom), "wb") as f:
        f.write(octets)


def lignes(*textes, fin=b"\r\n"):
    return b"".join(t.encode("cp1252") + fin for t in textes)


# The grouping that the fixed tables give the default record: GHPC 0054,
# days 1 to 30 then day 31, both in zone 02.
IDENTIQUE = ("12", "000", "0054", [("02", "01012007", "30012007", "030"),
                                   ("02", "31012007", "31012007", "001")])

# --- batch -----------------------------------------------------------------
# Stays told apart by their last character only; a stay that comes back.
ecrit("lot", "sejours", lignes(rpss(num_sejour="A1"), rpss(num_sejour="A1", num_sequence="02"),
                               rpss(format="HA2", num_sejour="S" * 19 + "1"),
                               rpss(num_sejour="S" * 19 + "2"), rpss(num_sejour="A1")))
ecrit("lot", "groupages_portes", lignes(
    rpss(format="H12", num_sejour="G1", groupage=IDENTIQUE),
    rpss(format="HB2", num_sejour="G2", groupage=("12", "000", "0013", IDENTIQUE[3])),
    rpss(format="H12", num_sejour="G3", groupage=("12", "508", "0054", IDENTIQUE[3][:1])),
    rpss(format="H12", num_sejour="G4", groupage="120000054 "),
    rpss(format="H12", num_sejour="G5", date_fin_sous_sequence="31012005",
         groupage=("12", "000", "0054", [("01", "01012005", "31012005", "031")])),
    rpss(format="H12", num_sejour="G6", groupage=" " * 10)))
ecrit("lot", "erreurs", lignes(
    rpss(num_sejour="E1", date_naissance="32131950"),
    rpss(num_sejour="E2", sexe="3", mpa="  "),
    rpss(num_sejour="E3", date_fin_sous_sequence="31012010"),
    rpss(num_sejour="E4", mpp="99", indice_karnofsky="999", dp="ZZZ9"),
    rpss(num_sejour="E5", date_entree="        ", code_postal="2A004", das="C50+    Z51+")))
ecrit("lot", "rejets", b"\r\n" + b"H\r\n" + b"H0\r\n" + lignes(
    "H01" + rpss()[3:], rpss() + " ", rpss()[:228]) + b"\x00" + rpss().encode()[1:] + b"\r\n" +
    b"H02\rX\r\n" + lignes(rpss(num_sejour="Z9")) + b"\x1a" + lignes(rpss(num_sejour="APRES")))
ecrit("lot", "ligne_longue", b"H02" + b"x" * 2100 + b"\r\n" + lignes(rpss()))
ecrit("lot", "fins_lf", lignes(rpss(num_sejour="L1"), fin=b"\n") + rpss(num_sejour="L2").encode())

# --- profile ---------------------------------------------------------------
ecrit("profil", "complet", (
    "[KORVANE]\r\nFicRPSSorig=origine.rpss\r\nFicRAPSSent=entree.rpss\r\n"
    "FicRAPSSsor=sortie/rapss.txt\r\nFicDiff=sortie/differences.txt\r\nFicLog=sortie/korvane.log\r\n"
    "RepTab=tables\r\nFicErrBloq=sortie/eb.txt\r\nFicErrNonBloq=sortie/enb.txt\r\n"
    "FicNumSejNumSeq=sortie/num.txt\r\n").encode())
ecrit("profil", "regles", (
    "\ufeff; commentaire\n[autre]\nFicLog=non\n[ korvane ]\n  ficlog  =  \" journal.log \"  \n"
    "RepTab='C:\\tables\\'\nFicDiff\n#FicRAPSSent=x\nFicRAPSSent==double\n[KORVANE]\nFicDiff=tard\n"
    "[Section]\nCle = valeur\n").encode("utf-8"))
ecrit("profil", "cr_seuls", b"[KORVANE]\rFicLog=a\rRepTab=b\r\r[X]\rY=z")
ecrit("profil", "longue_et_nul", b"[KORVANE]\nFicLog=" + b"L" * 300 + b"\nRepTab=avant\x00apres\n")

# --- RAPSS line ------------------------------------------------------------


def entree_rapss(enreg, seconde, origine, drapeaux, code, ghpc, zones, num, erreurs):
    o = enreg.encode("cp1252")
    assert len(o) == 229
    o += seconde.encode()
    o += origine.encode().ljust(199, b" ")[:199]
    o += bytes([drapeaux]) + code.encode() + ghpc.encode()
    z = b""
    for zone, jours in (zones + [(0, 0)] * 10)[:10]:
        z += struct.pack(">ii", zone, jours)
    o += z + struct.pack(">i", num) + bytes(erreurs).ljust(8, b"\x07")
    assert len(o) == 529
    return o


def queue(groupage):
    version, code, ghpc, zones = groupage
    return version + code + ghpc + str(len(zones)) + "".join(a + b + c + d for a, b, c, d in zones)


base = rpss()
# bit 0 codegeog, bit 1 tidy, nb_zones in the upper bits (value << 2)
ecrit("rapss", "identique", entree_rapss(base, "1", queue(IDENTIQUE), 1 | 2 | (2 << 2), "000", "0054",
                                         [(2, 30), (2, 1)], 1, [7]))
ecrit("rapss", "ghpc_different", entree_rapss(base, "1", queue(("12", "000", "0013", IDENTIQUE[3])),
                                              2 | (2 << 2), "000", "0054", [(2, 30), (2, 1)], 42, [7]))
ecrit("rapss", "hors_periode", entree_rapss(base, "B", queue(IDENTIQUE), 1 | 2 | (1 << 2), "027",
                                            "9999", [(99, 0)], 99999, [0, 7]))
ecrit("rapss", "non_groupe", entree_rapss(rpss(date_entree="        "), "0", " " * 10, 1 | (10 << 2),
                                          "508", "0054", [(123, -5)] * 10, 123456, [1, 5, 7]))

# --- tables ----------------------------------------------------------------
NOMS = ["transstd", "hadghpec", "transint", "reffghad", "diagctrl", "codegeog"]
CLES = b"05 " + struct.pack(">HHHH", 5, 1, 4, 1) + b"C500    " + b"75012"
assert len(CLES) == 24
for rang, nom in enumerate(NOMS):
    with open(os.path.join(TABLES, nom + ".tab"), "rb") as f:
        table = f.read()
    ecrit("tables", nom, bytes([rang]) + CLES + table)
    if nom == "transstd":
        ecrit("tables", nom + "_capitales", bytes([rang + 6]) + CLES + table)
    if nom == "hadghpec":
        ecrit("tables", nom + "_tronque", bytes([rang]) + CLES + table[:40])
    if nom == "transint":
        # First interval from day 0: slices may start before the sequence.
        debut = struct.unpack(">I", table[32 + 25:32 + 29])[0]
        jour_0 = table[:debut] + b"\x00\x00" + table[debut + 2:]
        ecrit("tables", nom + "_jour_0", bytes([rang]) + CLES + jour_0)
