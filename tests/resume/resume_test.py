#!/usr/bin/env python3
"""The JSON summary (FicResume) of the example and of every end-to-end case,
against docs/resume.schema.json and against the execution report.

Each installation (the example, each folder of tests/bout_en_bout/cas/, and
the example once more with codegeog.tab missing and its bounds reversed, so
that the run finds something about itself) is laid out in a temporary
folder with its tables, then run twice:

- by the command, genere_rapss --resume resume.json;
- by a host: the example host (exemple/hote/hote.c, linked against
  libkorvane), the INI file setting FicResume; the host names it.

Both summaries must be the same bytes and validate against the schema
(Debian's python3-jsonschema, Draft 2020-12), and their figures must be the
report's: the thirteen counters, the FINESS numbers and the classification
version as the log prints them, and the sums that bind the rest to them (the
return codes to the records in error, the GHPCs to the RAPSS written, the
outcomes of the comparison to the records compared).

    resume_test.py --bin BUILD/bin --hote BUILD/bin/hote_exemple --source PROJECT

Without the jsonschema module the test is skipped (exit 77); .ci/run
installs it.
"""

import argparse
import json
import re
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from rapport_journal import (COMPTEURS_COMPARAISON, LIGNES_RAPPORT, lit_rapport,  # noqa: E402
                             texte_du_rapport)

SKIP = 77

def chiffres_du_rapport(journal):
    """The thirteen counters of the execution report (a line left out counts
    0), its two FINESS numbers and its classification version."""
    compteurs, comparaison = lit_rapport(journal)
    chiffres = {cle: compteurs.get(cle, 0) for _, cle in LIGNES_RAPPORT}
    for cle, ligne in zip(COMPTEURS_COMPARAISON, comparaison):
        chiffres[cle] = ligne[0] if ligne else 0
    rapport = texte_du_rapport(journal)
    finess = re.findall(r"FINESS ENTITE (?:JURIDIQUE|ETABLISSEMENT) +: n° (.*) $", rapport, re.M)
    version = re.search(r"\(V\. Classif : (.{0,2})\)$", rapport, re.M).group(1)
    return chiffres, finess, version


def installe(source, dossier, tables, binaires, ini):
    """An installation in `dossier`: its input, its tables built from the
    sources in `tables`, and `ini` as its INI file."""
    dossier.mkdir()
    (dossier / "tables").mkdir()
    (dossier / "sortie").mkdir()
    shutil.copy(source / "entree.rpss", dossier / "entree.rpss")
    subprocess.run([str(binaires / "korvane-tables"), "build", "-d", str(dossier / "tables")]
                   + sorted(str(p) for p in tables.glob("*.txt")),
                   check=True, stdout=subprocess.DEVNULL)
    (dossier / "korvane.ini").write_bytes(ini)


def ini_de(source):
    """The INI file of an installation, its paths relative to its folder."""
    if (source / "korvane.ini").exists() and source.name != "exemple":
        return (source / "korvane.ini").read_bytes()
    reglages = ["FicRPSSorig=entree.rpss", "FicRAPSSent=entree.rpss",
                "FicRAPSSsor=sortie/rapss.txt", "FicDiff=sortie/differences.txt",
                "FicLog=sortie/korvane.log", "RepTab=tables",
                "FicErrBloq=sortie/erreurs_bloquantes.txt",
                "FicErrNonBloq=sortie/erreurs_non_bloquantes.txt",
                "FicNumSejNumSeq=sortie/num_sejours.txt"]
    return ("[KORVANE]\r\n" + "".join(r + "\r\n" for r in reglages)).encode("ascii")


def verifie(resume, chiffres, finess, version, validateur):
    echecs = [f"schéma : {e.message} ({'/'.join(map(str, e.absolute_path))})"
              for e in validateur.iter_errors(resume)]
    if echecs:
        return echecs

    def attendu(condition, message):
        if not condition:
            echecs.append(message)

    c = resume["compteurs"]
    attendu(c == chiffres, f"compteurs {c}, rapport {chiffres}")
    attendu([resume["finess"]["juridique"], resume["finess"]["etablissement"]] == finess,
            f"FINESS {resume['finess']}, rapport {finess}")
    attendu(resume["version_classification"] == version,
            f"version {resume['version_classification']!r}, rapport {version!r}")
    retenus = {"bloquante": 0, "non bloquante": 0, "hors période": 0}
    for code in resume["codes"]:
        if code["nature"] in retenus:
            retenus[code["nature"]] += code["code_retour"]
    attendu(retenus["bloquante"] + retenus["hors période"] == c["nb_err_bloquantes"],
            f"codes retour bloquants {retenus}, {c['nb_err_bloquantes']} au rapport")
    attendu(retenus["hors période"] == c["nb_hors_periode"], f"codes retour 027 {retenus}")
    attendu(retenus["non bloquante"] == c["nb_err_non_bloquantes"],
            f"codes retour non bloquants {retenus}, {c['nb_err_non_bloquantes']} au rapport")
    # The report counts the records out of the period among those with blocking
    # errors; the summary gives the records with a blocking code apart.
    a = resume["a_corriger"]
    attendu(a["enregistrements_avec_code_bloquant"] - a["dont_hors_periode"]
            + c["nb_hors_periode"] == c["nb_err_bloquantes"],
            f"a_corriger {a} : ne refait pas les {c['nb_err_bloquantes']} erreurs bloquantes")
    attendu(a["sejours_bloquants"] <= a["enregistrements_avec_code_bloquant"]
            and (a["sejours_bloquants"] > 0) == (a["enregistrements_avec_code_bloquant"] > 0),
            f"a_corriger {a} : séjours bloquants")
    attendu(resume["precedent"] is None, f"precedent {resume['precedent']} sans FicDetailPrecedent")
    attendu(sum(g["nombre"] for g in resume["ghpc"]) == c["nb_rapss_ecrits"],
            f"GHPC {resume['ghpc']} pour {c['nb_rapss_ecrits']} RAPSS")
    k = resume["comparaison"]
    attendu(k["identique"] + k["code_retour_different"] == c["nb_groupage_identique"]
            and k["code_retour_different"] == c["nb_code_retour_different"]
            and k["zones_differentes"] == c["nb_zones_differentes"]
            and k["ghpc_different"] == c["nb_ghpc_different"]
            and k["ghpc_et_zones_differents"] == c["nb_ghpc_et_zones_differents"],
            f"comparaison {k}")
    attendu(k["enregistrements_compares"] == sum(v for n, v in k.items()
                                                 if n != "enregistrements_compares"),
            f"comparaison {k} : les issues ne font pas les enregistrements comparés")
    return echecs


def lance(nom, dossier, periode, a, validateur):
    """Runs the installation through the command then through the library;
    the failures found."""
    # --force: the command would refuse reversed bounds before the run, which
    # the library itself takes as a run without any record in the period.
    commande = subprocess.run(
        [str(a.bin / "genere_rapss"), "--force", "--resume", "resume.json", "korvane.ini",
         *periode],
        cwd=dossier, capture_output=True, text=True)
    if commande.returncode != 0:
        return [f"genere_rapss a rendu {commande.returncode} : {commande.stderr}"]
    par_la_commande = (dossier / "resume.json").read_bytes()
    journal = (dossier / "sortie" / "korvane.log").read_bytes()
    (dossier / "resume.json").unlink()
    ini = dossier / "korvane.ini"
    ini.write_bytes(ini.read_bytes() + b"FicResume=resume.json\r\n")
    hote = subprocess.run([str(a.hote), "korvane.ini", *periode], cwd=dossier,
                          capture_output=True, text=True)
    if hote.returncode != 0:
        return [f"l'hôte d'exemple a rendu {hote.returncode} : {hote.stdout}{hote.stderr}"]
    echecs = []
    if hote.stdout.splitlines()[1:] != ["FicResume : resume.json"]:
        echecs.append(f"l'hôte ne nomme pas son résumé : {hote.stdout}")
    if (dossier / "resume.json").read_bytes() != par_la_commande:
        echecs.append("le résumé de l'hôte n'est pas celui de la commande")
    if (dossier / "sortie" / "korvane.log").read_bytes() != journal:
        echecs.append("le journal de l'hôte n'est pas celui de la commande")
    resume = json.loads(par_la_commande.decode("utf-8"))
    echecs += verifie(resume, *chiffres_du_rapport(dossier / "sortie" / "korvane.log"), validateur)
    return echecs


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("--bin", required=True, type=Path)
    arguments.add_argument("--hote", required=True, type=Path)
    arguments.add_argument("--source", required=True, type=Path)
    a = arguments.parse_args()
    a.bin, a.hote, a.source = a.bin.resolve(), a.hote.resolve(), a.source.resolve()
    try:
        import jsonschema
    except ImportError:
        print("resume_test.py : le module jsonschema manque (paquet python3-jsonschema) ; "
              "test sauté.")
        return SKIP
    schema = json.loads((a.source / "docs" / "resume.schema.json").read_text(encoding="utf-8"))
    jsonschema.Draft202012Validator.check_schema(schema)
    validateur = jsonschema.Draft202012Validator(schema)

    exemple = a.source / "exemple"
    communes = a.source / "tests" / "bout_en_bout" / "tables"
    # Name, source folder, table sources, period, tables to remove.
    installations = [("exemple", exemple, exemple / "tables", ("01122006", "01012008"), []),
                     ("exemple sans codegeog.tab, bornes inversées", exemple, exemple / "tables",
                      ("01012008", "01122006"), ["codegeog.tab"])]
    for cas in sorted((a.source / "tests" / "bout_en_bout" / "cas").iterdir()):
        if cas.is_dir():
            periode = tuple((cas / "periode").read_text().split())
            tables = cas / "tables" if (cas / "tables").is_dir() else communes
            installations.append((cas.name, cas, tables, periode, []))

    echecs = 0
    with tempfile.TemporaryDirectory(prefix="korvane-resume-") as temporaire:
        for i, (nom, source, tables, periode, retirees) in enumerate(installations):
            dossier = Path(temporaire) / str(i)
            installe(source, dossier, tables, a.bin, ini_de(source))
            for table in retirees:
                (dossier / "tables" / table).unlink()
            constats = lance(nom, dossier, periode, a, validateur)
            if retirees and not constats:
                resume = json.loads((dossier / "resume.json").read_text(encoding="utf-8"))
                codes = [c["code"] for c in resume["constats_traitement"]]
                if codes != ["E02", "E04"]:
                    constats.append(f"constats du traitement {codes} au lieu de E02 et E04")
            for constat in constats:
                print(f"ÉCHEC {nom} : {constat}")
            echecs += bool(constats)
            if not constats:
                print(f"ok {nom}")
    print(f"resume_test.py : {len(installations) - echecs} installations conformes, "
          f"{echecs} en échec")
    return 1 if echecs else 0


if __name__ == "__main__":
    sys.exit(main())
