#!/usr/bin/env python3
"""Lit les fichiers d'un traitement Korvane avec pandas et vérifie leurs
chiffres contre le rapport d'exécution du journal.

    python3 exemple/analyse.py [--genere-rapss COMMANDE] [--detail FICHIER]
                               [--resume FICHIER] FICHIER_INI
    python3 exemple/analyse.py --exemple DOSSIER_DES_COMMANDES

La première forme lit les fichiers que nomme FICHIER_INI (section [KORVANE]),
depuis le dossier d'où le traitement a été lancé : le fichier RAPSS, les
fichiers d'erreurs et des différences, le journal, et, s'ils sont donnés, le
fichier de détail (FicDetail, ou --detail) et le résumé (FicResume, ou
--resume). La seconde construit l'exemple (exemple/) dans un dossier
temporaire avec les commandes de DOSSIER_DES_COMMANDES, le traite, puis
l'analyse : c'est ce que lance l'intégration continue.

Les positions et les largeurs des champs ne sont jamais écrites ici : elles
viennent de `genere_rapss --colonnes NOM`, faites des tables d'après
lesquelles le traitement écrit ses fichiers. docs/analyse.md explique chaque
étape.

Code de sortie : 0 quand chaque chiffre des fichiers est celui du rapport,
1 sinon (chaque écart est dit), 2 pour des arguments ou des fichiers
incorrects, 77 quand pandas n'est pas installé (paquet Debian python3-pandas).
"""

import argparse
import configparser
import io
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

try:
    import pandas as pd
except ImportError:
    print("analyse.py : pandas n'est pas installé (paquet Debian python3-pandas) ; "
          "rien n'est analysé.", file=sys.stderr)
    sys.exit(77)

ICI = Path(__file__).resolve().parent
PERIODE_EXEMPLE = ("01122006", "01012008")
CODE_HORS_PERIODE = "027"


# 1. Les dispositions, telles que la commande les donne.

def colonnes(genere_rapss, nom):
    """La disposition d'un fichier : ses champs (nom, position à partir de 0,
    largeur) et ses notes."""
    csv = subprocess.run([genere_rapss, "--colonnes", nom], check=True, capture_output=True,
                         encoding="utf-8").stdout
    table = pd.read_csv(io.StringIO(csv), sep=";", dtype=str, keep_default_na=False)
    notes = table.loc[table["nom"] == "note", "description"].tolist()
    champs = table[table["nom"] != "note"].copy()
    champs["position"] = champs["position"].astype(int)
    champs["largeur"] = pd.to_numeric(champs["largeur"]).astype("Int64")
    return champs, notes


def partie(champs, nom=""):
    """Les champs d'une partie : la partie fixe (nom vide), ou celle dont les
    champs s'appellent « nom.champ », leurs positions comptées depuis son début."""
    if nom:
        choisis = champs[champs["nom"].str.startswith(nom + ".")].copy()
        choisis["nom"] = choisis["nom"].str.slice(len(nom) + 1)
    else:
        choisis = champs[~champs["nom"].str.contains(".", regex=False)].copy()
    return list(choisis[["nom", "position", "largeur"]].itertuples(index=False, name=None))


def longueur(champs):
    return max(position + largeur for _, position, largeur in champs)


def decoupe(texte, champs, debut=0):
    return {nom: texte[debut + position:debut + position + largeur]
            for nom, position, largeur in champs}


def lignes_de(chemin):
    """Les lignes d'un fichier du traitement : Windows-1252, fins de ligne CR LF
    (un CR seul reste dans sa ligne)."""
    with open(chemin, encoding="cp1252", newline="") as f:
        texte = f.read()
    return texte.split("\r\n")[:-1] if texte else []


# 2. Les fichiers à largeurs fixes et leurs parties répétées.

def lit_rapss(chemin, champs):
    """Le fichier RAPSS : une ligne par RPSS groupé, ses champs fixes, son
    groupage calculé, et ses zones (fournies et calculées) dépliées une par
    ligne dans un second tableau."""
    fixe = partie(champs)
    zone = partie(champs, "zones_origine")
    calcule = partie(champs, "groupage_calcule")
    zone_calculee = partie(champs, "zones")
    debut_zones, lg_zone, lg_calculee = longueur(fixe), longueur(zone), longueur(zone_calculee)
    position_compte = dict((n, p + lg - 1) for n, p, lg in fixe)["groupage_origine"]
    # Où serait le code retour calculé derrière une seule zone fournie.
    apres_une = debut_zones + lg_zone + dict((n, p) for n, p, _ in calcule)["code_retour"]
    lignes, zones = [], []
    for numero, texte in enumerate(lignes_de(chemin)):
        if len(texte) < debut_zones + longueur(calcule):
            raise ValueError(f"{chemin}, ligne {numero + 1} : {len(texte)} caractères")
        ligne = decoupe(texte, fixe)
        compte = texte[position_compte]
        # Hors période, une seule zone fournie (99, la somme de leurs jours),
        # quel que soit le nombre que garde la position du compte.
        if compte == " ":
            n = 0
        elif (texte[debut_zones:debut_zones + 2] == "99"
              and texte[apres_une:apres_une + 3] == CODE_HORS_PERIODE):
            n = 1
        else:
            n = int(compte) if compte.isdigit() else 0
        for rang in range(n):
            zones.append({"ligne": numero, "partie": "zones_origine", "rang": rang,
                          **decoupe(texte, zone, debut_zones + rang * lg_zone)})
        debut_calcule = debut_zones + n * lg_zone
        ligne.update({"groupage_calcule." + k: v
                      for k, v in decoupe(texte, calcule, debut_calcule).items()})
        debut_calculees = debut_calcule + longueur(calcule)
        nb = int(ligne["groupage_calcule.nb_zones"])
        for rang in range(nb):
            zones.append({"ligne": numero, "partie": "zones", "rang": rang,
                          **decoupe(texte, zone_calculee, debut_calculees + rang * lg_calculee)})
        if len(texte) != debut_calculees + nb * lg_calculee:
            raise ValueError(f"{chemin}, ligne {numero + 1} : {len(texte)} caractères, "
                             f"{debut_calculees + nb * lg_calculee} attendus")
        lignes.append(ligne)
    noms = [n for n, _, _ in fixe] + ["groupage_calcule." + n for n, _, _ in calcule]
    return (pd.DataFrame(lignes, columns=noms),
            pd.DataFrame(zones, columns=["ligne", "partie", "rang", "zone", "nb_jours"]))


def lit_differences(chemin, champs):
    """Le fichier des différences : une ligne par RPSS dont le groupage
    diffère, ses zones fournies et calculées en listes de (zone, jours)."""
    fixe = partie(champs)
    zone = partie(champs, "zones_origine")
    calcule = partie(champs, "groupage_calcule")
    lignes = []
    for texte in lignes_de(chemin):
        ligne = decoupe(texte, fixe)
        position = longueur(fixe)
        compte = ligne["nb_zones_origine"]
        ligne["zones_origine"] = []
        for _ in range(int(compte) if compte.isdigit() else 0):
            z = decoupe(texte, zone, position)
            ligne["zones_origine"].append((z["zone"], z["nb_jours"]))
            position += longueur(zone)
        ligne.update({"groupage_calcule." + k: v
                      for k, v in decoupe(texte, calcule, position).items()})
        position += longueur(calcule)
        # Les zones calculées s'écrivent en entier : un nombre qui déborde de
        # son champ allongerait la ligne, et la longueur le dit.
        zones = partie(champs, "zones")
        ligne["zones"] = []
        for _ in range(int(ligne["groupage_calcule.nb_zones"])):
            z = decoupe(texte, zones, position)
            ligne["zones"].append((z["zone"], z["nb_jours"]))
            position += longueur(zones)
        if len(texte) != position:
            raise ValueError(f"{chemin} : « {texte} » : {len(texte)} caractères, "
                             f"{position} attendus")
        lignes.append(ligne)
    noms = ([n for n, _, _ in fixe] + ["zones_origine"] +
            ["groupage_calcule." + n for n, _, _ in calcule] + ["zones"])
    return pd.DataFrame(lignes, columns=noms)


def lit_erreurs(chemin, champs):
    return pd.DataFrame([decoupe(texte, partie(champs)) for texte in lignes_de(chemin)],
                        columns=[nom for nom, _, _ in partie(champs)])


# 3. Le fichier de détail : des colonnes séparées par « ; ».

def lit_detail(chemin, champs):
    """Le fichier de détail, une ligne par constat, les valeurs rendues telles
    qu'elles sont : l'apostrophe mise devant une valeur qui aurait commencé
    une formule est retirée, les numéros de ligne sont des nombres."""
    detail = pd.read_csv(chemin, sep=";", encoding="cp1252", dtype=str, keep_default_na=False)
    attendues = champs.sort_values("position")["nom"].tolist()
    if detail.columns.tolist() != attendues:
        raise ValueError(f"{chemin} : colonnes {detail.columns.tolist()}, {attendues} attendues")
    detail = detail.apply(lambda c: c.str.replace(r"^'(?=[=+\-@])", "", regex=True))
    detail["N° de ligne"] = pd.to_numeric(detail["N° de ligne"]).astype("Int64")
    return detail


# 4. Le résumé (FicResume) : un document JSON en UTF-8.

def lit_resume(chemin):
    with open(chemin, encoding="utf-8") as f:
        resume = json.load(f)
    return {
        "compteurs": pd.Series(resume["compteurs"]),
        "codes": pd.DataFrame(resume["codes"]),
        "ghpc": pd.DataFrame(resume["ghpc"], columns=["ghpc", "nombre"]),
        "zones": pd.DataFrame(resume["zones"], columns=["zone", "tranches", "jours"]),
    }


# 5. Le rapport d'exécution, à la fin du journal.

LIGNES_RAPPORT = [
    (r"^\s*(\d+) enregistrements lus dans le fichier", "nb_lus"),
    (r"^\s*(\d+) enregistrements ignorés", "nb_ignores"),
    (r"^\s*(\d+) enregistrements avec erreurs bloquantes", "nb_err_bloquantes"),
    (r"^\s*(\d+) enregistrements avec erreurs non bloquantes", "nb_err_non_bloquantes"),
    (r"^\s*(\d+) enregistrements hors période", "nb_hors_periode"),
    (r"^\s*(\d+) Enregistrements au format H02", "nb_h02"),
    (r"^\s*(\d+) Enregistrements au format H12", "nb_h12"),
    (r"^\s*(\d+) RAPSS  écrits", "nb_rapss_ecrits"),
    (r"^\s*(\d+) RPSS \(.*\) groupés à l'identique", "nb_groupage_identique"),
    (r"^\s*(\d+) RPSS \(.*\) dont le groupage est identique", "nb_code_retour_different"),
    (r"^\s*(\d+) RPSS \(.*\) dont le GHPC est identique", "nb_zones_differentes"),
    (r"^\s*(\d+) RPSS \(.*\) dont le GHPC est différent", "nb_ghpc_different"),
    (r"^\s*(\d+) RPSS \(.*\) dont le GHPC et les zones", "nb_ghpc_et_zones_differents"),
]


def lit_rapport(chemin):
    """Les compteurs du rapport ; une ligne que le rapport omet vaut 0."""
    compteurs = dict.fromkeys((cle for _, cle in LIGNES_RAPPORT), 0)
    texte = "\n".join(lignes_de(chemin))
    for ligne in texte[texte.index("-" * 75):].splitlines():
        for motif, cle in LIGNES_RAPPORT:
            m = re.match(motif, ligne)
            if m:
                compteurs[cle] = int(m.group(1))
    return compteurs


# 6. Les chiffres des fichiers contre ceux du rapport.

def code_retour_du_detail(detail):
    """Le code retour de chaque RPSS groupé, refait de ses codes dans le
    fichier de détail : 027 hors période, sinon son plus petit code bloquant,
    sinon son plus petit code non bloquant."""
    plus_petit = {nature: detail[detail["Nature"] == nature].groupby("N° de ligne")["Code"].min()
                  for nature in ("bloquante", "non bloquante", "hors période")}
    retour = plus_petit["bloquante"].combine_first(plus_petit["non bloquante"])
    hors = plus_petit["hors période"].index
    return pd.concat([retour.drop(hors, errors="ignore"),
                      pd.Series(CODE_HORS_PERIODE, index=hors, dtype=str)])


def issue(difference):
    zones = (difference["nb_zones_origine"] == difference["groupage_calcule.nb_zones"]
             and difference["zones_origine"][:len(difference["zones"])] == difference["zones"])
    ghpc = difference["ghpc_origine"] == difference["groupage_calcule.ghpc"]
    return ("nb_ghpc_different" if zones else
            "nb_zones_differentes" if ghpc else "nb_ghpc_et_zones_differents")


def verifie(rapport, rapss, zones, erreurs, differences, detail, resume):
    """Chaque chiffre refait des fichiers, avec celui auquel il doit être égal
    et d'où vient ce dernier : (quoi, chiffre, attendu, source de l'attendu)."""
    code = rapss["groupage_calcule.code_retour"]
    r = "rapport"
    chiffres = [
        ("lignes du fichier RAPSS", len(rapss), rapport["nb_rapss_ecrits"], r),
        ("lignes RAPSS et lignes ignorées", len(rapss) + rapport["nb_ignores"],
         rapport["nb_lus"], r),
        ("RAPSS de code retour 001 à 499", int(((code > "000") & (code < "500")).sum()),
         rapport["nb_err_bloquantes"], r),
        ("lignes du fichier des erreurs bloquantes", len(erreurs["bloquantes"]),
         rapport["nb_err_bloquantes"], r),
        ("RAPSS de code retour 500 et plus", int((code >= "500").sum()),
         rapport["nb_err_non_bloquantes"], r),
        ("lignes du fichier des erreurs non bloquantes", len(erreurs["non_bloquantes"]),
         rapport["nb_err_non_bloquantes"], r),
        ("RAPSS de code retour 027 (hors période)", int((code == CODE_HORS_PERIODE).sum()),
         rapport["nb_hors_periode"], r),
    ]
    issues = differences.apply(issue, axis=1) if len(differences) else pd.Series(dtype=str)
    for cle in ("nb_zones_differentes", "nb_ghpc_different", "nb_ghpc_et_zones_differents"):
        chiffres.append((f"différences de groupage comptées {cle}", int((issues == cle).sum()),
                         rapport[cle], r))
    # Hors période, la zone 99 du RAPSS porte la somme des jours des zones
    # fournies, que le fichier des différences donne une à une.
    cles = ["num_sequentiel", "num_sequence", "num_sous_sequence"]
    if len(differences) and len(zones):
        hors = rapss[code == CODE_HORS_PERIODE].reset_index().merge(differences, on=cles)
        fournies = zones[zones["partie"] == "zones_origine"]
        for _, h in hors.iterrows():
            ecrites = fournies[fournies["ligne"] == h["index"]]
            chiffres.append((f"zones fournies du RAPSS hors période du séjour n° "
                             f"{h['num_sequentiel']}",
                             " ".join(ecrites["zone"] + ecrites["nb_jours"]),
                             f"99{sum(int(j) for _, j in h['zones_origine']):03d}",
                             "zone 99 des jours fournis dans les différences"))
    # Par code retour : les fichiers d'erreurs et le détail, contre le RAPSS.
    par_code = code[code != "000"].value_counts()
    lignes_erreurs = pd.concat([erreurs["bloquantes"], erreurs["non_bloquantes"]])
    par_code_erreurs = lignes_erreurs["code_retour"].value_counts()
    for c in sorted(set(par_code.index) | set(par_code_erreurs.index)):
        chiffres.append((f"code retour {c} dans les fichiers d'erreurs",
                         int(par_code_erreurs.get(c, 0)), int(par_code.get(c, 0)), "RAPSS"))
    if detail is not None:
        rejetees = detail.loc[detail["Nature"] == "ligne rejetée", "N° de ligne"].nunique()
        chiffres.append(("lignes rejetées du détail", int(rejetees), rapport["nb_ignores"], r))
        chiffres.append(("lignes « hors période » du détail",
                         int((detail["Nature"] == "hors période").sum()),
                         rapport["nb_hors_periode"], r))
        for code_detail, cle in (("E06", "nb_ghpc_different"), ("E07", "nb_zones_differentes"),
                                 ("E08", "nb_ghpc_et_zones_differents"),
                                 ("E09", "nb_code_retour_different")):
            chiffres.append((f"lignes {code_detail} du détail",
                             int((detail["Code"] == code_detail).sum()), rapport[cle], r))
        par_code_detail = code_retour_du_detail(detail).value_counts()
        for c in sorted(set(par_code.index) | set(par_code_detail.index)):
            chiffres.append((f"code retour {c} refait des codes du détail",
                             int(par_code_detail.get(c, 0)), int(par_code.get(c, 0)), "RAPSS"))
    if resume is not None:
        for cle, valeur in rapport.items():
            chiffres.append((f"{cle} du résumé", int(resume["compteurs"][cle]), valeur, r))
        if detail is not None:
            # Les enregistrements qui ont reçu chaque code, une fois chacun ; un
            # constat sur le traitement entier (sans numéro de ligne), chaque fois.
            recus = detail.groupby(["Code", "Nature"])["N° de ligne"].agg(
                lambda n: n.nunique() + n.isna().sum())
            for _, c in resume["codes"].iterrows():
                chiffres.append((f"enregistrements du détail de code {c['code']} ({c['nature']})",
                                 int(recus.get((c["code"], c["nature"]), 0)), int(c["nombre"]),
                                 "résumé"))
        for _, c in resume["codes"].iterrows():
            if not pd.isna(c["code_retour"]):
                chiffres.append((f"RAPSS de code retour {c['code']}", int(par_code.get(c["code"], 0)),
                                 int(c["code_retour"]), "résumé"))
        ghpc = rapss["groupage_calcule.ghpc"].value_counts()
        for _, g in resume["ghpc"].iterrows():
            chiffres.append((f"RAPSS de GHPC {g['ghpc']}", int(ghpc.get(g["ghpc"], 0)),
                             int(g["nombre"]), "résumé"))
    return chiffres


def analyse(ini, genere_rapss, detail=None, resume=None):
    lu = configparser.ConfigParser(strict=False, interpolation=None)
    lu.read(ini, encoding="cp1252")
    reglages = {cle: valeur.strip().strip('"') for cle, valeur in lu["KORVANE"].items()}
    disposition = {nom: colonnes(genere_rapss, nom)[0]
                   for nom in ("rapss", "detail", "erreurs", "differences")}
    rapport = lit_rapport(reglages["ficlog"])
    rapss, zones = lit_rapss(reglages["ficrapsssor"], disposition["rapss"])
    erreurs = {"bloquantes": lit_erreurs(reglages["ficerrbloq"], disposition["erreurs"]),
               "non_bloquantes": lit_erreurs(reglages["ficerrnonbloq"], disposition["erreurs"])}
    differences = lit_differences(reglages["ficdiff"], disposition["differences"])
    # Le détail et le résumé que nomme le fichier INI, s'ils ont été écrits
    # (une bibliothèque plus ancienne ne connaît pas FicResume).
    def ecrit(chemin):
        return chemin if chemin and Path(chemin).is_file() else None
    detail = detail or ecrit(reglages.get("ficdetail"))
    resume = resume or ecrit(reglages.get("ficresume"))
    chiffres = verifie(rapport, rapss, zones, erreurs, differences,
                       lit_detail(detail, disposition["detail"]) if detail else None,
                       lit_resume(resume) if resume else None)
    ecarts = [c for c in chiffres if c[1] != c[2]]
    for quoi, chiffre, attendu, source in chiffres:
        print(f"{'ÉCART' if chiffre != attendu else 'ok':5} {quoi} : {chiffre} "
              f"({source} : {attendu})")
    print(f"{len(chiffres) - len(ecarts)} chiffres égaux, {len(ecarts)} écarts"
          + ("" if detail else " (sans fichier de détail)")
          + ("" if resume else " (sans résumé)") + ".")
    return 1 if ecarts else 0


def lance_exemple(commandes, dossier):
    """L'exemple construit et traité dans `dossier` ; le fichier INI."""
    (dossier / "tables").mkdir()
    (dossier / "sortie").mkdir()
    shutil.copy(ICI / "entree.rpss", dossier / "entree.rpss")
    subprocess.run([str(commandes / "korvane-tables"), "build", "-d", str(dossier / "tables")]
                   + sorted(str(p) for p in (ICI / "tables").glob("*.txt")),
                   check=True, stdout=subprocess.DEVNULL)
    reglages = {
        "FicRPSSorig": "entree.rpss", "FicRAPSSent": "entree.rpss",
        "FicRAPSSsor": "sortie/rapss.txt", "FicDiff": "sortie/differences.txt",
        "FicLog": "sortie/korvane.log", "RepTab": "tables",
        "FicErrBloq": "sortie/erreurs_bloquantes.txt",
        "FicErrNonBloq": "sortie/erreurs_non_bloquantes.txt",
        "FicNumSejNumSeq": "sortie/num_sejours.txt", "FicDetail": "sortie/detail.csv",
        # Une bibliothèque qui n'écrit pas de résumé ignore ce réglage.
        "FicResume": "sortie/resume.json",
    }
    (dossier / "korvane.ini").write_text(
        "[KORVANE]\n" + "".join(f"{c}={v}\n" for c, v in reglages.items()), encoding="cp1252")
    subprocess.run([str(commandes / "genere_rapss"), "korvane.ini", *PERIODE_EXEMPLE],
                   cwd=dossier, check=True, stdout=subprocess.DEVNULL)
    return dossier / "korvane.ini"


def main():
    arguments = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    arguments.add_argument("ini", nargs="?", help="le fichier INI du traitement")
    arguments.add_argument("--genere-rapss", default="genere_rapss",
                           help="la commande genere_rapss (sur le PATH par défaut)")
    arguments.add_argument("--detail", help="le fichier de détail, à la place de FicDetail")
    arguments.add_argument("--resume", help="le résumé, à la place de FicResume")
    arguments.add_argument("--exemple", type=Path, metavar="DOSSIER_DES_COMMANDES",
                           help="construit et traite l'exemple, puis l'analyse")
    a = arguments.parse_args()
    if (a.ini is None) == (a.exemple is None):
        arguments.error("donner soit FICHIER_INI, soit --exemple")
    if a.exemple is None:
        return analyse(a.ini, a.genere_rapss, a.detail, a.resume)
    with tempfile.TemporaryDirectory() as temporaire:
        dossier = Path(temporaire)
        ini = lance_exemple(a.exemple.resolve(), dossier)
        genere_rapss = str(a.exemple.resolve() / "genere_rapss")
        # Les chemins du fichier INI partent du dossier du traitement.
        os.chdir(dossier)
        return analyse(str(ini), genere_rapss)


if __name__ == "__main__":
    try:
        sys.exit(main())
    except (OSError, ValueError, KeyError, IndexError, subprocess.CalledProcessError) as e:
        print(f"analyse.py : {e}", file=sys.stderr)
        sys.exit(2)
