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
- 027 apart: not among the blocking codes but in its own section, the red
  card counting the records with a blocking code of the detail file, the
  027 card the report's records out of the period, the parts of the cards
  adding up to the records read;
- "À corriger": every stay with a code of the detail file once, those with a
  blocking code before the others, each with exactly its codes and their
  hints;
- no banner on this run; on a run whose transint.tab is cut short (--force),
  a banner at the top that names the table, its path, the reason and what
  to do;
- a second run on a corrected copy of the input (three stays corrected, one
  new code), compared with the first run's detail file by --avant: the
  three counts of the command and of the page are those that the two
  detail files give;
- the page fetches nothing and needs no script.

    page_test.py --bin BUILD/bin --source PROJECT [--capture DOSSIER]

Chromium is looked for in $KORVANE_CHROMIUM, then chromium and
chromium-browser on the PATH; without it the test is skipped (exit 77), which
CI never sees since .ci/run installs it. --capture also writes screenshots of
the pages at 1280 and 800 pixels into DOSSIER, for a person to look at.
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
sys.path.insert(0, str(Path(__file__).resolve().parent.parent / "bout_en_bout"))
from rapport_journal import LIGNES_COMPARAISON, LIGNES_RAPPORT, lit_rapport  # noqa: E402
from rpss import CHAMPS  # noqa: E402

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
# Natures that "À corriger" lists, and those that --avant compares.
NATURES_A_CORRIGER = {"bloquante", "non bloquante"}
NATURES_COMPAREES = {"bloquante", "non bloquante", "ligne rejetée", "fatale"}
# The corrections of the test's copy of the example: (line, field, value).
# Three stays lose every code (G0007: 002 and 025, N0014: 023 and 024, D0004:
# 504), and A0001 gains one (504).
CORRECTIONS = [(9, "date_naissance", "15061950"), (9, "mpp", "05"),
               (20, "date_fin_sous_sequence", "20012007"), (6, "sexe", "1"), (1, "sexe", "3")]
POSITIONS = {nom: (position, longueur) for nom, position, longueur, _ in CHAMPS}
# Windows the screenshots are taken in: wide enough, and tall enough for the
# whole page.
LARGEURS_CAPTURE = (1280, 800)
HAUTEUR_CAPTURE = 9000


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


def texte(noeud):
    return " ".join(noeud["texte"].split())


def par_id(dom, identifiant):
    return next(tous(dom, lambda n: n["attrs"].get("id") == identifiant), None)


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


def installe_exemple(binaires, source, dossier):
    exemple = source / "exemple"
    dossier.mkdir()
    (dossier / "tables").mkdir()
    (dossier / "sortie").mkdir()
    shutil.copy(exemple / "entree.rpss", dossier / "entree.rpss")
    sources_tables = sorted(str(p) for p in (exemple / "tables").glob("*.txt"))
    subprocess.run([str(binaires / "korvane-tables"), "build", "-d", str(dossier / "tables")]
                   + sources_tables, check=True, stdout=subprocess.DEVNULL)
    ecrit_ini(dossier)


def lance(binaires, dossier, *options):
    """genere_rapss --html rapport.html on the installation; its standard
    output."""
    execution = subprocess.run(
        [str(binaires / "genere_rapss"), *options, "--html", "rapport.html", "korvane.ini",
         *PERIODE], cwd=dossier, capture_output=True, text=True)
    if execution.returncode != 0:
        sys.exit(f"genere_rapss a rendu {execution.returncode}:\n{execution.stdout}"
                 f"{execution.stderr}")
    return execution.stdout


def corrige(entree):
    """The input with the fields of CORRECTIONS replaced."""
    lignes = entree.read_bytes().split(b"\r\n")
    for numero, champ, valeur in CORRECTIONS:
        position, longueur = POSITIONS[champ]
        ligne = lignes[numero - 1]
        lignes[numero - 1] = ligne[:position] + valeur.encode().ljust(longueur) + \
            ligne[position + longueur:]
    entree.write_bytes(b"\r\n".join(lignes))


def sejours_de(entree):
    """The stay numbers of the records of an input, trailing blanks removed."""
    position, longueur = POSITIONS["num_sejour"]
    return {l[position:position + longueur].decode("cp1252").rstrip()
            for l in entree.read_bytes().split(b"\r\n") if len(l) >= position + longueur}


def rend(navigateur, options, page):
    dump = subprocess.run([navigateur, *options, "--dump-dom", page.as_uri()],
                          capture_output=True, text=True, timeout=120)
    if dump.returncode != 0 or "<body" not in dump.stdout:
        sys.exit(f"chromium --dump-dom a échoué ({dump.returncode}) :\n{dump.stderr}")
    dom = Dom()
    dom.feed(dump.stdout)
    return dom.racine


def capture(navigateur, options, page, dossier, nom):
    for largeur in LARGEURS_CAPTURE:
        png = dossier / f"{nom}-{largeur}.png"
        subprocess.run([navigateur, *options, "--hide-scrollbars",
                        f"--window-size={largeur},{HAUTEUR_CAPTURE}", "--screenshot=" + str(png),
                        page.as_uri()], capture_output=True, timeout=120, check=True)
        print(f"page_test.py : capture {png}")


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
    retenus = {"bloquante": 0, "non bloquante": 0, "hors période": 0}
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
    attendu(retenus["bloquante"] + retenus["hors période"] == compteurs.get("nb_err_bloquantes", 0),
            f"codes retour bloquants et 027 : {retenus}")
    attendu(retenus["hors période"] == compteurs.get("nb_hors_periode", 0),
            f"codes retour 027 : {retenus['hors période']}")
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


def verifie_027_et_cartes(dom, compteurs, detail):
    """Code 027 apart from the blocking codes, and cards that add up."""
    echecs = []

    def attendu(condition, message):
        if not condition:
            echecs.append(message)

    bloquants = par_id(dom, "codes-bloquants")
    hors_periode = par_id(dom, "hors-periode")
    codes_bloquants = {n["attrs"]["data-code"] for n in tous(bloquants, lambda n: "data-code" in
                                                              n["attrs"])}
    attendu("027" not in codes_bloquants, "027 parmi les codes bloquants")
    attendu(any(n["attrs"].get("data-code") == "027" for n in tous(hors_periode, a_classe("code"))),
            "027 n'a pas sa section")
    cartes = {n["attrs"]["data-carte"]: n for n in tous(dom, lambda n: "data-carte" in n["attrs"])}
    valeur = {cle: int(n["attrs"]["data-valeur"]) for cle, n in cartes.items()}
    avec_bloquant = {int(l[0]) for l in detail if l[4] == "bloquante"}
    hors = {int(l[0]) for l in detail if l[4] == "hors période"}
    attendu(valeur.get("bloquants") == len(avec_bloquant),
            f"carte rouge {valeur.get('bloquants')}, {len(avec_bloquant)} enregistrements avec un "
            "code bloquant au détail")
    attendu(valeur.get("hors_periode") == compteurs.get("nb_hors_periode", 0) == len(hors),
            f"carte 027 {valeur.get('hors_periode')}")
    attendu("bloq" not in cartes["hors_periode"]["attrs"]["class"].split(), "la carte 027 est rouge")
    attendu(len(cartes) == 6, f"{len(cartes)} cartes")
    # Each record read in one part: the sentence under the cards says so.
    somme = next(tous(dom, a_classe("somme")), None)
    parts = [int(re.sub(r"\D", "", p)) for p in re.findall(r"\d[\d\u00a0]*",
                                                          texte(somme).split(":", 1)[1])]
    attendu(sum(parts[:-1]) == parts[-1] == compteurs["nb_lus"], f"les parts {parts}")
    attendu(parts[2] == len(avec_bloquant) and parts[3] == len(hors - avec_bloquant),
            f"les parts {parts} : bloquants, hors période sans code bloquant")
    return echecs


def verifie_a_corriger(dom, detail):
    """Every stay with a code of the detail file once, the blocking ones
    first, each with exactly its codes, their values and their hints."""
    echecs = []

    def attendu(condition, message):
        if not condition:
            echecs.append(message)

    attendus = {}
    for l in detail:
        if l[4] in NATURES_A_CORRIGER:
            codes = attendus.setdefault(l[1], [False, []])
            codes[0] = codes[0] or l[4] == "bloquante"
            codes[1].append((int(l[0]), l[5], l[4], l[9] if len(l) > 9 else ""))
    section = par_id(dom, "a-corriger")
    sejours = [n for n in tous(section, lambda n: n["tag"] == "tbody")]
    noms = [n["attrs"]["data-sejour"] for n in sejours]
    attendu(sorted(noms) == sorted(attendus), f"séjours à corriger {noms}, détail "
            f"{sorted(attendus)}")
    attendu(len(noms) == len(set(noms)), f"un séjour deux fois : {noms}")
    gravites = [n["attrs"]["data-gravite"] for n in sejours]
    attendu(gravites == sorted(gravites, key=lambda g: g != "bloquante"),
            f"les séjours bloquants ne viennent pas d'abord : {list(zip(noms, gravites))}")
    for tbody in sejours:
        nom = tbody["attrs"]["data-sejour"]
        bloquant, codes = attendus.get(nom, (None, []))
        attendu((tbody["attrs"]["data-gravite"] == "bloquante") == bloquant,
                f"séjour {nom} : {tbody['attrs']['data-gravite']}")
        vus = []
        for tr in (n for n in tbody["enfants"] if n["tag"] == "tr"):
            for li in tous(tr, lambda n: "data-code" in n["attrs"]):
                explication = next(tous(li, a_classe("explication")), None)
                vus.append((int(tr["attrs"]["data-ligne"]), li["attrs"]["data-code"],
                            li["attrs"]["data-nature"],
                            texte(explication).removeprefix("— ") if explication else ""))
        attendu(vus == codes, f"séjour {nom} : {vus}, détail {codes}")
    attendu(any(c[3] for _, cs in attendus.values() for c in cs), "aucune explication à montrer")
    return echecs


def verifie_banniere(dom, attendue):
    """The banner, or none; `attendue`: texts that it must hold."""
    banniere = par_id(dom, "alerte")
    if attendue is None:
        return [] if banniere is None else [f"bannière inattendue : {texte(banniere)}"]
    if banniere is None:
        return ["pas de bannière"]
    # At the top: right after the heading.
    corps = next(tous(dom, lambda n: n["tag"] == "body"))
    ordre = [n["tag"] + n["attrs"].get("id", "") for n in corps["enfants"]]
    echecs = [] if ordre[:2] == ["header", "sectionalerte"] else [f"bannière pas en tête : {ordre}"]
    return echecs + [f"la bannière ne dit pas « {t} » : {texte(banniere)}"
                     for t in attendue if t not in texte(banniere)]


def cles_comparees(detail):
    return {tuple(l[1:6]) for l in detail if l[4] in NATURES_COMPAREES and l[1]}


def verifie_precedent(dom, sortie, avant, apres, sejours_entree):
    """The three counts of --avant, on the page and from the command, against
    what the two detail files give."""
    precedent, actuel = cles_comparees(avant), cles_comparees(apres)
    sejours_actuels = {k[0] for k in actuel}
    corriges = {k[0] for k in precedent} - sejours_actuels
    attendus = {"sejours_corriges": len(corriges & sejours_entree),
                "constats_nouveaux": len(actuel - precedent),
                "constats_restants": len(actuel & precedent)}
    echecs = []
    if attendus["sejours_corriges"] < 3 or attendus["constats_nouveaux"] < 1:
        echecs.append(f"la copie corrigée ne corrige pas ce qu'il faut : {attendus}")
    page = {n["attrs"]["data-precedent"]: int(n["attrs"]["data-valeur"])
            for n in tous(dom, lambda n: "data-valeur" in n["attrs"]
                          and "data-precedent" in n["attrs"])}
    if page != attendus:
        echecs.append(f"page : {page}, attendu {attendus}")
    commande = {"sejours_corriges": r"(\d+) séjours? corrigés?",
                "constats_nouveaux": r"(\d+) nouveaux? constats?",
                "constats_restants": r"(\d+) constats? restants?"}
    lus = {cle: int(m.group(1)) for cle, motif in commande.items()
           if (m := re.search(r"^  " + motif, sortie, re.M))}
    if lus != attendus:
        echecs.append(f"commande : {lus}, attendu {attendus}\n{sortie}")
    liste = next(tous(dom, lambda n: n["attrs"].get("data-liste") == "corriges"), None)
    montres = {n["attrs"]["data-sejour"] for n in tous(liste, lambda n: n["tag"] == "li")} \
        if liste else set()
    if montres != corriges & sejours_entree:
        echecs.append(f"séjours corrigés montrés {montres}, attendu {corriges}")
    marques = [li["attrs"].get("data-code") for li in tous(par_id(dom, "a-corriger"),
                                                          lambda n: "data-code" in n["attrs"])
               if any(True for _ in tous(li, a_classe("nouveau")))]
    attendues = sorted(k[4] for k in actuel - precedent if k[3] in NATURES_A_CORRIGER)
    if sorted(marques) != attendues:
        echecs.append(f"codes marqués nouveaux {marques}, attendu {attendues}")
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
        racine = Path(temporaire)
        options = options_chromium(racine / "profil")
        if a.capture:
            a.capture.mkdir(parents=True, exist_ok=True)

        # The example as it stands.
        dossier = racine / "exemple"
        installe_exemple(a.bin, a.source, dossier)
        lance(a.bin, dossier)
        page = dossier / "rapport.html"
        dom = rend(navigateur, options, page)
        compteurs, comparaison = lit_rapport(dossier / "sortie" / "korvane.log")
        detail = lit_detail(dossier / "sortie" / "detail.csv")
        echecs = verifie(dom, page.read_text(encoding="utf-8"), compteurs, comparaison, detail)
        echecs += verifie_027_et_cartes(dom, compteurs, detail)
        echecs += verifie_a_corriger(dom, detail)
        echecs += verifie_banniere(dom, None)
        if a.capture:
            capture(navigateur, options, page, a.capture, "exemple")

        # A corrected copy, compared with the first run's detail file.
        corrigee = racine / "corrigee"
        installe_exemple(a.bin, a.source, corrigee)
        corrige(corrigee / "entree.rpss")
        shutil.copy(dossier / "sortie" / "detail.csv", corrigee / "detail_avant.csv")
        sortie = lance(a.bin, corrigee, "--avant", "detail_avant.csv")
        page = corrigee / "rapport.html"
        dom = rend(navigateur, options, page)
        apres = lit_detail(corrigee / "sortie" / "detail.csv")
        echecs += verifie_a_corriger(dom, apres)
        echecs += verifie_precedent(dom, sortie, detail, apres,
                                    sejours_de(corrigee / "entree.rpss"))
        if a.capture:
            capture(navigateur, options, page, a.capture, "corrigee")

        # A table cut short: the run groups nothing, the banner says why.
        coupee = racine / "table-coupee"
        installe_exemple(a.bin, a.source, coupee)
        transint = coupee / "tables" / "transint.tab"
        transint.write_bytes(transint.read_bytes()[:20])
        lance(a.bin, coupee, "--force")
        page = coupee / "rapport.html"
        dom = rend(navigateur, options, page)
        echecs += verifie_banniere(dom, ["transint.tab", "fichier trop court",
                                         str(transint.resolve()), "À faire :",
                                         "korvane-tables verifie"])
        if a.capture:
            capture(navigateur, options, page, a.capture, "table-coupee")
    for echec in echecs:
        print("ÉCHEC : " + echec)
    if not echecs:
        print(f"page_test.py : la page rendue par {navigateur} s'accorde avec le rapport et le "
              "fichier détail")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
