#!/usr/bin/env python3
"""The HTML run report of the example, as a real browser renders it.

Runs genere_rapss --html on the example installation (with a detail file),
loads the page in headless Chromium, and checks the DOM that Chromium dumps
against the execution report of the log and against the detail file:

- the period, in the heading and in the settings;
- every figure of the report is on the page with the same value, its share of
  the records read and of those it belongs to, the parts of the bar adding up
  to the records read; and the five comparison lines with their counts and
  their records, a differing grouping said in the words of the detail file;
- every code shown has its label (the one of the detail file) and exactly the
  records that the detail file gives for it; the return codes add up to the
  report's counts of blocking and non-blocking records;
- each code's percentages are its count over the records read and over the
  records it belongs to (the RAPSS written, or the lines ignored), computed
  as the report computes them;
- every number in a figure or a table cell is written the French way
  (digits in threes with no-break spaces, nothing before them);
- the GHPCs add up to the RAPSS written, each with its two percentages;
- the page fetches nothing and needs no script.

    page_test.py --bin BUILD/bin --source PROJECT [--capture PNG]

Chromium is looked for in $KORVANE_CHROMIUM, then chromium and
chromium-browser on the PATH; without it the test is skipped (exit 77), which
CI never sees since .ci/run installs it. --capture also writes a screenshot of
the whole page, for a person to look at.
"""

import argparse
import csv
import html.parser
import io
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from rapport_journal import LIGNES_COMPARAISON, LIGNES_RAPPORT, lit_rapport  # noqa: E402

SKIP = 77
PERIODE = ("01122006", "01012008")

# The report's lines that the page also gives as a share of the records they
# belong to, and which ones.
CONCERNES = {
    "nb_err_bloquantes": "groupés", "nb_err_non_bloquantes": "groupés",
    "nb_hors_periode": "groupés", "nb_h02": "reconnus", "nb_h12": "reconnus",
    "nb_rapss_ecrits": "reconnus",
}
# Natures of the detail file that the page lists by code.
NATURES_PAR_CODE = {"bloquante", "non bloquante", "hors période", "ligne rejetée", "fatale"}


# What a number or a percentage cell may show: "1 234", "7,41 %", a dash for
# no base, nothing, or the word for a table that is missing.
CELLULE_NOMBRE = re.compile(r"^(−?\d{1,3}(\u00a0\d{3})*|\d+,\d\d\u00a0%|—|absente ou illisible|)$")


def nombre_fr(valeur):
    return f"{valeur:,}".replace(",", "\u00a0")


def pourcentage_fr(valeur, base):
    """valeur x 100 / base as the execution report computes it: the base in
    single precision, the quotient in double, two decimals."""
    if base <= 0:
        return "—"
    diviseur = struct.unpack("f", struct.pack("f", float(base)))[0]
    return f"{valeur * 100.0 / diviseur:.2f}".replace(".", ",") + "\u00a0%"


def chromium():
    for nom in (os.environ.get("KORVANE_CHROMIUM"), "chromium", "chromium-browser"):
        if nom and shutil.which(nom):
            return shutil.which(nom)
    return None


def options_chromium(profil):
    options = [
        "--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
        "--disable-background-networking", "--disable-component-update", "--disable-sync",
        "--user-data-dir=" + str(profil),
    ]
    # Chromium's sandbox refuses to start as root.
    if os.geteuid() == 0:
        options.append("--no-sandbox")
    return options


class Dom(html.parser.HTMLParser):
    """The elements of the dumped DOM that the checks read: each with its
    attributes, its text and the elements inside it."""

    VIDES = {"meta", "link", "br", "img", "rect", "input", "hr"}

    def __init__(self):
        super().__init__()
        self.racine = {"tag": "", "attrs": {}, "texte": "", "enfants": []}
        self.pile = [self.racine]

    def handle_starttag(self, tag, attrs):
        noeud = {"tag": tag, "attrs": dict(attrs), "texte": "", "enfants": []}
        self.pile[-1]["enfants"].append(noeud)
        if tag not in self.VIDES:
            self.pile.append(noeud)

    def handle_startendtag(self, tag, attrs):
        self.pile[-1]["enfants"].append({"tag": tag, "attrs": dict(attrs), "texte": "",
                                         "enfants": []})

    def handle_endtag(self, tag):
        for i in range(len(self.pile) - 1, 0, -1):
            if self.pile[i]["tag"] == tag:
                del self.pile[i:]
                return

    def handle_data(self, data):
        for noeud in self.pile:
            noeud["texte"] += data


def tous(noeud, condition):
    for enfant in noeud["enfants"]:
        if condition(enfant):
            yield enfant
        yield from tous(enfant, condition)


def a_classe(nom):
    return lambda n: nom in n["attrs"].get("class", "").split()


def ecrit_ini(dossier):
    reglages = {
        "FicRPSSorig": "entree.rpss",
        "FicRAPSSent": "entree.rpss",
        "FicRAPSSsor": "sortie/rapss.txt",
        "FicDiff": "sortie/differences.txt",
        "FicLog": "sortie/korvane.log",
        "RepTab": "tables",
        "FicErrBloq": "sortie/erreurs_bloquantes.txt",
        "FicErrNonBloq": "sortie/erreurs_non_bloquantes.txt",
        "FicNumSejNumSeq": "sortie/num_sejours.txt",
        "FicDetail": "sortie/detail.csv",
    }
    texte = "[KORVANE]\n" + "".join(f"{cle}={valeur}\n" for cle, valeur in reglages.items())
    (dossier / "korvane.ini").write_text(texte, encoding="ascii")


def lance_exemple(binaires, source, dossier):
    exemple = source / "exemple"
    (dossier / "tables").mkdir()
    (dossier / "sortie").mkdir()
    shutil.copy(exemple / "entree.rpss", dossier / "entree.rpss")
    sources_tables = sorted(str(p) for p in (exemple / "tables").glob("*.txt"))
    subprocess.run([str(binaires / "korvane-tables"), "build", "-d", str(dossier / "tables")]
                   + sources_tables, check=True, stdout=subprocess.DEVNULL)
    ecrit_ini(dossier)
    execution = subprocess.run(
        [str(binaires / "genere_rapss"), "--html", "rapport.html", "korvane.ini", *PERIODE],
        cwd=dossier, capture_output=True, text=True)
    if execution.returncode != 0:
        sys.exit(f"genere_rapss a rendu {execution.returncode}:\n{execution.stdout}"
                 f"{execution.stderr}")


def lit_detail(chemin):
    texte = chemin.read_bytes().decode("cp1252", errors="replace")
    lignes = list(csv.reader(io.StringIO(texte, newline=""), delimiter=";", quotechar='"'))
    return lignes[1:]


def verifie(dom, page_brute, compteurs, comparaison, detail):
    echecs = []

    def attendu(condition, message):
        if not condition:
            echecs.append(message)

    # Self-contained and script-free.
    attendu("<script" not in page_brute.lower(), "la page contient un script")
    attendu(not re.search(r"""(src|href)\s*=\s*["']?(https?:)?//""", page_brute),
            "la page va chercher quelque chose au-dehors")
    attendu("<link" not in page_brute.lower(), "la page charge une feuille externe")

    # The period, in the heading and in the settings.
    periode = "du {} au {}".format(*(f"{d[:2]}/{d[2:4]}/{d[4:]}" for d in PERIODE))
    texte_page = dom["texte"]
    attendu(texte_page.count("période " + periode + " (bornes exclues)") == 1,
            f"l'en-tête ne donne pas la période {periode}")
    attendu("Période" + periode + " : un RPSS" in texte_page,
            f"les paramètres ne donnent pas la période {periode}")

    # The figures of the report, each with its share of the records read and
    # of the records it belongs to.
    nb_lus = compteurs["nb_lus"]
    bases = {"groupés": compteurs["nb_rapss_ecrits"],
             "reconnus": compteurs.get("nb_h02", 0) + compteurs.get("nb_h12", 0)}
    lignes_chiffres = {n["attrs"]["data-compteur"]: n
                       for n in tous(dom, lambda n: "data-compteur" in n["attrs"])}
    for cle in [cle for _, cle in LIGNES_RAPPORT]:
        ligne = lignes_chiffres.get(cle)
        attendu(ligne is not None, f"le chiffre {cle} manque")
        if ligne is None:
            continue
        valeurs = [n for n in tous(ligne, lambda n: "data-valeur" in n["attrs"])]
        valeur = int(valeurs[0]["attrs"]["data-valeur"]) if valeurs else None
        # The report leaves out the lines whose counter is 0.
        attendu(valeur == compteurs.get(cle, 0),
                f"{cle} : {valeur} sur la page, {compteurs.get(cle, 0)} dans le rapport")
        if valeurs:
            affiche = valeurs[0]["texte"]
            attendu(affiche == nombre_fr(compteurs.get(cle, 0)), f"{cle} affiché « {affiche} »")
        valeur = compteurs.get(cle, 0)
        cellules = [n["texte"] for n in ligne["enfants"] if n["tag"] == "td"]
        concernes = CONCERNES.get(cle)
        base = bases[concernes] if concernes else None
        attendues = [nombre_fr(valeur), pourcentage_fr(valeur, nb_lus),
                     pourcentage_fr(valeur, base) if concernes else "",
                     f"des {nombre_fr(base)} enregistrements {concernes}" if concernes else ""]
        attendu(cellules == attendues, f"{cle} : {cellules} au lieu de {attendues}")

    # The bar of the lines read: its parts add up to them.
    parts = [int(re.sub(r"\D", "", li["texte"].rsplit(" : ", 1)[1]))
             for ul in tous(dom, a_classe("legende")) for li in ul["enfants"]]
    attendu(sum(parts) == nb_lus, f"les parts de la barre {parts} ne font pas {nb_lus} lus")

    # Numbers as a French reader reads them, wherever the page shows one.
    for cellule in tous(dom, lambda n: n["tag"] == "td" and a_classe("n")(n)):
        attendu(CELLULE_NOMBRE.match(cellule["texte"]) is not None,
                f"nombre écrit « {cellule['texte']} »")
    for carte in tous(dom, a_classe("chiffre")):
        for b in (n for n in carte["enfants"] if n["tag"] == "b"):
            attendu(CELLULE_NOMBRE.match(b["texte"]) is not None, f"chiffre écrit « {b['texte']} »")

    # The comparison, line by line: count, percentage of the records read as
    # the report prints it, and the records behind it.
    comparaisons_detail = {int(l[0]): l[8] for l in detail if l[5] in ("E06", "E07", "E08", "E09")}
    issues = sorted(tous(dom, a_classe("issue")), key=lambda n: int(n["attrs"]["data-ligne"]))
    attendu(len(issues) == 5, f"{len(issues)} lignes de comparaison au lieu de 5")
    for i, (issue, rapport) in enumerate(zip(issues, comparaison)):
        attendu(rapport is not None, f"ligne {i} de la comparaison absente du rapport")
        if rapport is None:
            continue
        nombre, pourcentage = rapport
        attendu(int(issue["attrs"]["data-nombre"]) == nombre,
                f"comparaison {i} : {issue['attrs']['data-nombre']} au lieu de {nombre}")
        attendu(pourcentage.replace(".", ",") + "\u00a0%" in issue["texte"],
                f"comparaison {i} : le pourcentage {pourcentage} des lus manque")
        enregistrements = list(tous(issue, lambda n: "data-ligne" in n["attrs"]
                                    and n["tag"] == "li"))
        attendu(len(enregistrements) == nombre,
                f"comparaison {i} : {len(enregistrements)} enregistrements pour {nombre}")
        attendu(LIGNES_COMPARAISON[i] in issue["texte"], f"comparaison {i} : texte du rapport")
        # A differing grouping is said in the words of the detail file.
        if i == 0:
            continue
        for li in enregistrements:
            ligne = int(li["attrs"]["data-ligne"])
            mots = next(tous(li, a_classe("mots")), None)
            attendu(mots is not None and mots["texte"] == comparaisons_detail.get(ligne),
                    f"comparaison {i}, ligne {ligne} : pas les mots du fichier détail")

    # Codes: each with the label of the detail file and the records that the
    # detail file gives for it.
    attendus = {}
    libelles = {}
    for ligne in detail:
        numero, sejour, _, _, nature, code, libelle = ligne[:7]
        if nature not in NATURES_PAR_CODE:
            continue
        attendus.setdefault(code, set()).add((int(numero), sejour))
        libelles[code] = libelle
    codes = list(tous(dom, lambda n: a_classe("code")(n) and n["tag"] == "tbody"))
    vus = {}
    retenus = {"bloquante": 0, "non bloquante": 0}
    for bloc in codes:
        code = bloc["attrs"]["data-code"]
        genre = bloc["attrs"]["data-genre"]
        if genre == "execution":
            continue
        libelle = next(tous(bloc, a_classe("libelle")), None)
        texte_libelle = libelle["texte"].strip() if libelle else ""
        attendu(texte_libelle != "", f"le code {code} n'a pas de libellé")
        attendu(texte_libelle == libelles.get(code),
                f"code {code} : libellé « {texte_libelle} », « {libelles.get(code)} » au détail")
        enregistrements = {(int(n["attrs"]["data-ligne"]), n["attrs"]["data-sejour"])
                           for n in tous(bloc, lambda n: n["tag"] == "li")}
        attendu(len(enregistrements) > 0, f"le code {code} n'a pas d'enregistrement")
        attendu(int(bloc["attrs"]["data-nombre"]) == len(enregistrements),
                f"code {code} : {bloc['attrs']['data-nombre']} annoncés, "
                f"{len(enregistrements)} montrés")
        vus[code] = enregistrements
        # Count, % of the records read, % of those it belongs to.
        ligne = next(n for n in bloc["enfants"] if n["tag"] == "tr")
        nombre, des_lus, des_concernes = [n["texte"] for n in ligne["enfants"]
                                          if n["tag"] == "td" and a_classe("n")(n)][:3]
        n = int(bloc["attrs"]["data-nombre"])
        base = compteurs.get("nb_ignores", 0) if genre in ("rejet", "fatale") \
            else compteurs["nb_rapss_ecrits"]
        attendu((nombre, des_lus, des_concernes)
                == (nombre_fr(n), pourcentage_fr(n, nb_lus), pourcentage_fr(n, base)),
                f"code {code} : « {nombre} », « {des_lus} », « {des_concernes} » pour {n} sur "
                f"{nb_lus} lus et {base}")
        if genre in retenus:
            retenus[genre] += int(bloc["attrs"]["data-retenus"])
    attendu(vus == attendus, "les codes et leurs enregistrements diffèrent du fichier détail :\n"
            f"  page   : {sorted(vus.items())}\n  détail : {sorted(attendus.items())}")
    attendu(retenus["bloquante"] == compteurs.get("nb_err_bloquantes", 0),
            f"codes retour bloquants : {retenus['bloquante']}")
    attendu(retenus["non bloquante"] == compteurs.get("nb_err_non_bloquantes", 0),
            f"codes retour non bloquants : {retenus['non bloquante']}")

    # GHPCs: one per RAPSS written, each a share of the records read and of
    # the RAPSS written.
    for ligne in tous(dom, lambda n: "data-ghpc" in n["attrs"]):
        n = int(ligne["attrs"]["data-nombre"])
        cellules = [c["texte"] for c in ligne["enfants"] if c["tag"] == "td" and a_classe("n")(c)]
        attendues = [nombre_fr(n), pourcentage_fr(n, nb_lus),
                     pourcentage_fr(n, compteurs["nb_rapss_ecrits"])]
        attendu(cellules == attendues,
                f"GHPC {ligne['attrs']['data-ghpc']} : {cellules} au lieu de {attendues}")
    ghpc = sum(int(n["attrs"]["data-nombre"]) for n in tous(dom, lambda n: "data-ghpc" in n["attrs"]))
    attendu(ghpc == compteurs["nb_rapss_ecrits"], f"{ghpc} GHPC pour "
            f"{compteurs['nb_rapss_ecrits']} RAPSS écrits")
    attendu(nb_lus > 0, "aucun enregistrement lu")
    return echecs


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--bin", required=True, type=Path)
    arguments.add_argument("--source", required=True, type=Path)
    arguments.add_argument("--capture", type=Path)
    a = arguments.parse_args()
    a.bin = a.bin.resolve()
    a.source = a.source.resolve()

    navigateur = chromium()
    if navigateur is None:
        print("page_test.py : chromium est introuvable (ni $KORVANE_CHROMIUM ni chromium sur le "
              "PATH) ; test sauté. tests/html/installe.sh l'installe.")
        return SKIP

    with tempfile.TemporaryDirectory(prefix="korvane-html-") as temporaire:
        dossier = Path(temporaire)
        lance_exemple(a.bin, a.source, dossier)
        page = dossier / "rapport.html"
        options = options_chromium(dossier / "profil")
        dump = subprocess.run([navigateur, *options, "--dump-dom", page.as_uri()],
                              capture_output=True, text=True, timeout=120)
        if dump.returncode != 0 or "<body" not in dump.stdout:
            sys.exit(f"chromium --dump-dom a échoué ({dump.returncode}) :\n{dump.stderr}")
        if a.capture:
            subprocess.run([navigateur, *options, "--window-size=1100,5200",
                            "--screenshot=" + str(a.capture.resolve()), page.as_uri()],
                           capture_output=True, timeout=120, check=True)

        dom = Dom()
        dom.feed(dump.stdout)
        compteurs, comparaison = lit_rapport(dossier / "sortie" / "korvane.log")
        detail = lit_detail(dossier / "sortie" / "detail.csv")
        echecs = verifie(dom.racine, page.read_text(encoding="utf-8"), compteurs, comparaison,
                         detail)
    for echec in echecs:
        print("ÉCHEC : " + echec)
    if not echecs:
        print(f"page_test.py : la page rendue par {navigateur} s'accorde avec le rapport et le "
              "fichier détail")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
