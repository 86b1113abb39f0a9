"""Writes the sources of six reference tables of a realistic size, with
made-up values, for the benchmark:

    python3 bench/genere_tables.py REPERTOIRE
    build/bin/korvane-tables build -d REPERTOIRE REPERTOIRE/*.txt

- transstd: 25 MPP codes, 25 MPA codes, 10 Karnofsky indices, 25 further
  care-mode codes;
- hadghpec: every MPP x MPA x IK combination, 6,250 rows;
- transint: 7 day intervals, 12 zone thresholds;
- reffghad: the coefficients of every code;
- diagctrl: the 2,600 categories A00 to Z99, each with 6 to 11 extensions
  (about 22,000 codes);
- codegeog: 20 postal codes in each of 950 prefixes (19,000 codes).

The values follow a fixed pseudo-random sequence: the same tables every time.
"""
import os
import random
import sys

NB_MPP = 25
NB_MPA = 25
NB_IK = 10


def ecrit(repertoire, nom, lignes):
    with open(os.path.join(repertoire, nom + ".txt"), "w", newline="\n") as f:
        f.write("\n".join(lignes) + "\n")


def transstd():
    l = ["table transstd", "section 1 mpp"]
    l += ["%02d -> %d" % (c, c) for c in range(1, NB_MPP + 1)]
    l += ["section 2 mpa"]
    l += ["%02d -> %d" % (c, c) for c in range(1, NB_MPA + 1)]
    l += ["section 3 ik"]
    l += ["%03d -> %d" % (10 * c, c) for c in range(1, NB_IK + 1)]
    l += ["section 4 complementaires"]
    l += ["%02d -> %d" % (c, c) for c in range(1, NB_MPP + 1)]
    return l


def hadghpec():
    l = ["table hadghpec", 'version "12"']
    ghpc = 0
    for mpp in range(1, NB_MPP + 1):
        for mpa in range(1, NB_MPA + 1):
            for ik in range(1, NB_IK + 1):
                ghpc += 1
                l.append("%d %d %d -> %04d" % (mpp, mpa, ik, ghpc))
    return l


def transint():
    bornes = [1, 5, 10, 31, 61, 91, 181, 100000]
    l = ["table transint", "section 1 intervalles"]
    l += ["%d %d -> %d" % (bornes[i], bornes[i + 1], i + 1) for i in range(len(bornes) - 1)]
    seuils = [0, 0.5, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.35, 1.5, 1.75, 2.0, 600]
    l += ["section 2 seuils"]
    l += ["%.2f %.2f -> %d" % (seuils[i], seuils[i + 1], i + 1) for i in range(len(seuils) - 1)]
    return l


def reffghad(alea):
    def coefs(n):
        return ["%d -> %.4f" % (k, alea.uniform(0.8, 1.3)) for k in range(1, n + 1)]

    l = ["table reffghad", "section 1 mpp"] + coefs(NB_MPP)
    l += ["section 2 mpa"] + coefs(NB_MPA)
    l += ["section 3 ik"] + coefs(NB_IK)
    l += ["section 4 ponderation"] + coefs(7)
    l += ["section 5 reserve", "1 -> 1.0000"]
    return l


def diagctrl(alea):
    l = ["table diagctrl"]
    extensions = ["-", "0", "1", "2", "3", "4", "5", "6", "8", "9", "+"]
    for lettre in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        for n in range(100):
            choix = extensions[:alea.randint(6, len(extensions))]
            l.append("%s%02d: %s" % (lettre, n, " ".join(choix)))
    return l


def codegeog(alea):
    l = ["table codegeog"]
    prefixes = ["%03d" % p for p in range(10, 960)]
    symboles = ["0123456789", "0123456789ABCDEFGHJ", "0123456789C", "0123456789A",
                "0123456789A"]
    for p in prefixes:
        for s in sorted(alea.sample(range(100), 20)):
            code = "".join(alea.choice(a) for a in symboles)
            l.append("%s%02d -> %s" % (p, s, code))
    return l


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: genere_tables.py REPERTOIRE")
    repertoire = sys.argv[1]
    os.makedirs(repertoire, exist_ok=True)
    alea = random.Random(2007)
    ecrit(repertoire, "transstd", transstd())
    ecrit(repertoire, "hadghpec", hadghpec())
    ecrit(repertoire, "transint", transint())
    ecrit(repertoire, "reffghad", reffghad(alea))
    ecrit(repertoire, "diagctrl", diagctrl(alea))
    ecrit(repertoire, "codegeog", codegeog(alea))


if __name__ == "__main__":
    main()
