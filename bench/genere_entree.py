"""Writes a large RPSS input for the benchmark: N lines, a fixed mix of kinds.

    python3 bench/genere_entree.py -n 1000000 -o entree.rpss \\
        --genere-rapss build/bin/genere_rapss --tables build-bench/tables

Per 1,000 lines, on average: 600 H02 and 100 HA2 records; 150 H12 and 50 HB2
records carrying a grouping (three in four the very grouping that the run
computes, found by a first run of the batch on the record models; the others
with another GHPC, other zone days, both, another return code or no zone
count); 30 records outside the
period (their sub-sequence ends in 2005 or 2010), 30 with a blocking error, 30
with a non-blocking error; 10 lines that the run rejects (empty, too short,
unknown kind, wrong length). A stay has one to three consecutive records.
Care modes, Karnofsky indices, diagnoses, postal codes and sub-sequence
lengths vary over the whole of the benchmark tables.

The mix is drawn from a fixed pseudo-random sequence: the same N gives the
same file. Lines end with CR LF.
"""
import argparse
import datetime
import os
import random
import subprocess
import sys
import tempfile

RACINE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(RACINE, "tests", "bout_en_bout"))
from rpss import rpss  # noqa: E402

NB_MODELES = 400
DEBUT_PERIODE = "01012006"
FIN_PERIODE = "01012009"


def jjmmaaaa(d):
    return d.strftime("%d%m%Y")


def modele(alea, n):
    """One H02 record that groups without error, over the benchmark tables."""
    debut = datetime.date(2007, 1, 1) + datetime.timedelta(days=alea.randint(0, 300))
    fin_ss = debut + datetime.timedelta(days=alea.randint(0, 200))
    naissance = datetime.date(alea.randint(1920, 2006), alea.randint(1, 12), alea.randint(1, 28))
    if naissance > debut:
        naissance = debut
    lettre = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[n % 26]
    return rpss(
        num_sejour="M%05d" % n,
        date_naissance=jjmmaaaa(naissance),
        sexe=alea.choice("12"),
        code_postal=alea.choices(["%03d%02d" % (alea.randint(10, 959), alea.randint(0, 99)),
                                  "99100", "75012"], [8, 1, 1])[0],
        date_entree=jjmmaaaa(debut),
        date_sortie=jjmmaaaa(fin_ss),
        date_debut_sequence=jjmmaaaa(debut),
        date_fin_sequence=jjmmaaaa(fin_ss),
        date_debut_sous_sequence=jjmmaaaa(debut),
        date_fin_sous_sequence=jjmmaaaa(fin_ss),
        mpp="%02d" % alea.randint(1, 25),
        mpa="%02d" % alea.randint(1, 25),
        indice_karnofsky="%03d" % (10 * alea.randint(1, 10)),
        dp="%s%02d%s" % (lettre, alea.randint(0, 99), alea.choice(["", "0", "1"])),
    )


def groupages_calcules(modeles, genere_rapss, tables):
    """The grouping that the run computes for each model, read from the RAPSS
    lines of a first run: (code retour, GHPC, [(zone, days)])."""
    with tempfile.TemporaryDirectory() as d:
        entree = os.path.join(d, "modeles.rpss")
        with open(entree, "wb") as f:
            for m in modeles:
                f.write(m.encode("cp1252") + b"\r\n")
        ini = os.path.join(d, "calibrage.ini")
        noms = {"FicRPSSorig": "modeles.rpss", "FicRAPSSent": entree,
                "FicRAPSSsor": os.path.join(d, "rapss.txt"),
                "FicDiff": os.path.join(d, "diff.txt"), "FicLog": os.path.join(d, "log.txt"),
                "RepTab": os.path.abspath(tables), "FicErrBloq": os.path.join(d, "eb.txt"),
                "FicErrNonBloq": os.path.join(d, "enb.txt"),
                "FicNumSejNumSeq": os.path.join(d, "num.txt")}
        with open(ini, "w") as f:
            f.write("[KORVANE]\n" + "".join("%s=%s\n" % kv for kv in noms.items()))
        subprocess.run([genere_rapss, ini, DEBUT_PERIODE, FIN_PERIODE], check=True,
                       stdout=subprocess.DEVNULL)
        with open(noms["FicRAPSSsor"], "rb") as f:
            lignes = f.read().decode("cp1252").split("\r\n")[:-1]
    if len(lignes) != len(modeles):
        sys.exit("genere_entree.py: the models did not all give a RAPSS line")
    groupages = []
    for l in lignes:
        queue = l[164:]  # H02: no carried zones
        code, ghpc, n = queue[2:5], queue[5:9], int(queue[9])
        zones = [(queue[10 + 5 * i:12 + 5 * i], queue[12 + 5 * i:15 + 5 * i]) for i in range(n)]
        groupages.append((code, ghpc, zones))
    return groupages


def queue_groupage(code, ghpc, zones, debut, fin):
    return "12" + code + ghpc + str(len(zones)) + "".join(z + debut + fin + j for z, j in zones)


def variantes(modeles, groupages, alea):
    """The record kinds of the mix, each a list of lines to draw from."""
    h02, ha2, h12_pareil, h12_autre, hb2 = [], [], [], [], []
    hors_periode, bloquants, non_bloquants = [], [], []
    for m, (code, ghpc, zones) in zip(modeles, groupages):
        debut, fin = m[213:221], m[221:229]
        h02.append(m)
        ha2.append("HA2" + m[3:])
        h12_pareil.append("H12" + m[3:] + queue_groupage(code, ghpc, zones, debut, fin))
        autre_ghpc = "%04d" % ((int(ghpc) + 1) % 10000)
        autres_zones = zones
        if zones:
            autres_zones = [(zones[0][0], "%03d" % ((int(zones[0][1]) + 1) % 1000))] + zones[1:]
        autre = alea.randint(0, 4)
        if autre == 0:
            queue = queue_groupage(code, autre_ghpc, zones, debut, fin)
        elif autre == 1:
            queue = queue_groupage(code, ghpc, autres_zones, debut, fin)
        elif autre == 2:
            queue = queue_groupage(code, autre_ghpc, autres_zones, debut, fin)
        elif autre == 3:
            queue = queue_groupage("508" if code == "000" else "000", ghpc, zones, debut, fin)
        else:
            queue = "12" + code + ghpc + " "
        h12_autre.append("H12" + m[3:] + queue)
        hb2.append("HB2" + m[3:] + queue_groupage(code, ghpc, zones, debut, fin))
        annee = alea.choice(["2005", "2010"])
        hors_periode.append(m[:221] + m[221:225] + annee)
        bloquants.append(m[:61] + "32131950" + m[69:] if alea.random() < 0.5
                         else m[:123] + "99" + m[125:])
        non_bloquants.append(m[:69] + "3" + m[70:] if alea.random() < 0.5
                             else m[:140] + "X99X    " + m[148:])
    rejets = ["", "H", "H02", "H01" + modeles[0][3:], modeles[0] + " ", modeles[0][:200]]
    # (share per 1,000 lines, lines)
    return [(600, h02), (100, ha2), (100, h12_pareil), (100, h12_autre), (50, hb2),
            (30, hors_periode), (30, bloquants), (30, non_bloquants), (10, rejets)]


def main():
    p = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    p.add_argument("-n", type=int, required=True, help="number of lines")
    p.add_argument("-o", required=True, help="output file")
    p.add_argument("--genere-rapss", required=True, help="the genere_rapss command")
    p.add_argument("--tables", required=True, help="directory of the benchmark tables")
    a = p.parse_args()

    alea = random.Random(1)
    modeles = [modele(alea, n) for n in range(NB_MODELES)]
    groupages = groupages_calcules(modeles, a.genere_rapss, a.tables)
    sortes = variantes(modeles, groupages, alea)
    seuils, cumul = [], 0
    for part, lignes in sortes:
        cumul += part
        seuils.append(cumul)

    sejour, restant = 0, 0
    with open(a.o, "wb") as f:
        paquet = []
        for _ in range(a.n):
            tirage = alea.randrange(cumul)
            k = next(i for i, s in enumerate(seuils) if tirage < s)
            ligne = alea.choice(sortes[k][1])
            if len(ligne) >= 61:
                if restant == 0:
                    sejour += 1
                    restant = alea.randint(1, 3)
                restant -= 1
                ligne = ligne[:41] + "SEJ%017d" % sejour + ligne[61:]
            paquet.append(ligne)
            if len(paquet) == 10000:
                f.write(("\r\n".join(paquet) + "\r\n").encode("cp1252"))
                paquet = []
        if paquet:
            f.write(("\r\n".join(paquet) + "\r\n").encode("cp1252"))


if __name__ == "__main__":
    main()
