"""The execution report at the end of a run's log, read back by the tests
that compare another output with it (the HTML page, the JSON summary)."""

import re

# Lines of the execution report and the counter each one gives; the report
# leaves out some of them when their counter is 0.
LIGNES_RAPPORT = [
    (r"^\s*(\d+) enregistrements lus dans le fichier", "nb_lus"),
    (r"^\s*(\d+) enregistrements ignorés", "nb_ignores"),
    (r"^\s*(\d+) enregistrements avec erreurs bloquantes", "nb_err_bloquantes"),
    (r"^\s*(\d+) enregistrements avec erreurs non bloquantes", "nb_err_non_bloquantes"),
    (r"^\s*(\d+) enregistrements hors période", "nb_hors_periode"),
    (r"^\s*(\d+) Enregistrements au format H02", "nb_h02"),
    (r"^\s*(\d+) Enregistrements au format H12", "nb_h12"),
    (r"^\s*(\d+) RAPSS  écrits", "nb_rapss_ecrits"),
]
# The five lines of the comparison, in their order, and their counters.
LIGNES_COMPARAISON = [
    "groupés à l'identique",
    "dont le groupage est identique mais le code retour est différent",
    "dont le GHPC est identique mais les zones tarifaires sont différentes",
    "dont le GHPC est différent mais les zones tarifaires sont identiques",
    "dont le GHPC et les zones tarifaires sont différents",
]
COMPTEURS_COMPARAISON = ["nb_groupage_identique", "nb_code_retour_different",
                         "nb_zones_differentes", "nb_ghpc_different",
                         "nb_ghpc_et_zones_differents"]


def texte_du_rapport(journal):
    """The report: the log from its first line of dashes, LF line ends."""
    texte = journal.read_bytes().decode("cp1252", errors="replace").replace("\r\n", "\n")
    return texte[texte.index("-" * 75):]


def lit_rapport(journal):
    """The counters of the lines the report prints (a line left out is not
    in the dictionary), and for each line of the comparison its count and
    its percentage as printed, None when the report has no comparison."""
    rapport = texte_du_rapport(journal)
    compteurs = {}
    for ligne in rapport.splitlines():
        for motif, cle in LIGNES_RAPPORT:
            m = re.match(motif, ligne)
            if m:
                compteurs[cle] = int(m.group(1))
    comparaison = []
    for texte_ligne in LIGNES_COMPARAISON:
        m = re.search(r"^\s*(\d+) RPSS \(\s*([\d.]+)%\) " + re.escape(texte_ligne) + "$", rapport,
                      re.M)
        comparaison.append((int(m.group(1)), m.group(2)) if m else None)
    return compteurs, comparaison
