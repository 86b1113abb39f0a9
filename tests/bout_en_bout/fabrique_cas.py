"""Writes the inputs of the end-to-end cases (cas/*/entree.rpss, korvane.ini,
periode). The expected files of each case (cas/*/attendu/) are checked by hand
field by field; rerun this script only to change an input, then check the
expected files again.

    python3 tests/bout_en_bout/fabrique_cas.py
"""
import os

from rpss import ecrit, rpss

ICI = os.path.dirname(os.path.abspath(__file__))

INI = """[KORVANE]
FicRPSSorig=origine.rpss
FicRAPSSent=entree.rpss
FicRAPSSsor=sortie/rapss.txt
FicDiff=sortie/differences.txt
FicLog=sortie/korvane.log
RepTab=tables
FicErrBloq=sortie/erreurs_bloquantes.txt
FicErrNonBloq=sortie/erreurs_non_bloquantes.txt
FicNumSejNumSeq=sortie/num_sejours.txt
"""

PERIODE = "01122006 01012008\n"


def cas(nom, lignes, fin_derniere="\r\n", brut=None, ini=INI):
    dossier = os.path.join(ICI, "cas", nom)
    os.makedirs(os.path.join(dossier, "attendu"), exist_ok=True)
    with open(os.path.join(dossier, "korvane.ini"), "w", newline="\r\n") as f:
        f.write(ini)
    with open(os.path.join(dossier, "periode"), "w") as f:
        f.write(PERIODE)
    chemin = os.path.join(dossier, "entree.rpss")
    if brut is not None:
        with open(chemin, "wb") as f:
            f.write(brut)
        return
    ecrit(chemin, lignes[:-1] if lignes else [])
    if lignes:
        with open(chemin, "ab") as f:
            f.write(lignes[-1].encode("cp1252") + fin_derniere.encode())


# Ages, day counts, flags, diagnoses, geographic code, version of grouping.
cas("ages_et_comptes", [
    rpss(num_sejour="R01", date_naissance="01012007"),
    rpss(num_sejour="R02", date_naissance="01012005", date_entree="01012006"),
    rpss(num_sejour="R03", date_naissance="01012004", date_entree="01012005"),
    rpss(num_sejour="R04", date_entree="14062007", date_debut_sequence="14062007",
         date_debut_sous_sequence="14062007", date_fin_sous_sequence="30062007",
         date_sortie="30062007", date_fin_sequence="30062007"),
    rpss(num_sejour="R05", date_entree="15062007", date_debut_sequence="15062007",
         date_debut_sous_sequence="15062007", date_fin_sous_sequence="30062007",
         date_sortie="30062007", date_fin_sequence="30062007"),
    rpss(num_sejour="R06", date_entree="01012004", date_sortie="18052007",
         date_debut_sequence="01052007", date_fin_sequence="18052007",
         date_debut_sous_sequence="01052007", date_fin_sous_sequence="18052007"),
    rpss(num_sejour="R07", date_sortie="", mode_sortie="", date_fin_sequence=""),
    rpss(num_sejour="R08", dp="C50+++", das="Z51+    C50+ 1  "),
    rpss(num_sejour="R09", code_postal="33000", date_fin_sous_sequence="28022007",
         date_sortie="28022007", date_fin_sequence="28022007"),
    rpss(num_sejour="R10", code_postal="69003", date_fin_sous_sequence="01032007",
         date_sortie="01032007", date_fin_sequence="01032007"),
])

# Carried groupings compared with the computed ones.
cas("groupages_fournis", [
    # GHPC differs, zones agree: the differences line of the documentation.
    rpss(format="H12", num_sejour="G01", mpp="01", date_fin_sous_sequence="12012007",
         groupage=("12", "000", "0012", [("01", "01012007", "12012007", "012")])),
    # Same zones and GHPC, another return code (508: discharge date invalid).
    rpss(format="H12", num_sejour="G02", date_sortie="32012007",
         groupage=("12", "000", "0054", [("02", "01012007", "30012007", "030"),
                                         ("02", "31012007", "31012007", "001")])),
    # Three carried zones against two computed, same GHPC.
    rpss(format="HB2", num_sejour="G03",
         groupage=("12", "000", "0054", [("02", "01012007", "10012007", "010"),
                                         ("02", "11012007", "20012007", "010"),
                                         ("02", "21012007", "31012007", "011")])),
    # A blank zone count: no carried zones, zones differ.
    rpss(format="H12", num_sejour="G04", groupage="120000054 "),
    # Other zone dates, same numbers and days: the zones agree.
    rpss(format="H12", num_sejour="G05",
         groupage=("12", "000", "0054", [("02", "99999999", "        ", "030"),
                                         ("02", "xxxxxxxx", "yyyyyyyy", "001")])),
    # Outside the period, carrying zones of 010, 020 and 005 days.
    rpss(format="H12", num_sejour="G06", date_entree="01122007",
         date_debut_sequence="01122007", date_debut_sous_sequence="01122007",
         date_fin_sous_sequence="15012008", date_sortie="15012008",
         date_fin_sequence="15012008",
         groupage=("12", "000", "0054", [("02", "01122007", "10122007", "010"),
                                         ("02", "11122007", "30122007", "020"),
                                         ("02", "31122007", "04012008", "005")])),
    # A zone count that is a letter: taken as no carried zone.
    rpss(format="H12", num_sejour="G07", groupage="120000054X"),
    # The same outside the period: one zone 99 of 0 days.
    rpss(format="HB2", num_sejour="G08", date_fin_sous_sequence="01012008",
         date_sortie="01012008", date_fin_sequence="01012008", groupage="120000054X"),
    # A blocked record carrying the blocked grouping itself: identical.
    rpss(format="H12", num_sejour="G09", date_naissance="00001950",
         groupage=("12", "002", "9999", [("99", "01012007", "31012007", "000")])),
])

# Rejected lines, FINESS captures, stay numbering, period bounds; the detail
# file says why each line is rejected, and the length in the file of the
# last one, which has no line end.
longue = "H02" + "x" * 2097
cas("rejets_et_numerotation", [
    rpss(format="H01", finess_juridique="000000000", finess_etablissement="222222222"),
    "",
    "ab",
    "a",
    "\x00H02",
    rpss(num_sejour="A") + "x",
    longue,
    rpss(num_sejour="", finess_juridique="333333333", finess_etablissement="444444444"),
    rpss(num_sejour="A"),
    rpss(format="HA2", num_sejour="A", num_sous_sequence="002"),
    rpss(num_sejour="B", date_fin_sous_sequence="01122006", date_sortie="01122006",
         date_fin_sequence="01122006", date_debut_sous_sequence="01112006",
         date_debut_sequence="01112006", date_entree="01112006"),
    rpss(num_sejour="A", sexe="3", date_fin_sous_sequence="01012008", date_sortie="01012008",
         date_fin_sequence="01012008"),
    rpss(format="H12", num_sejour="C", groupage="1200000540"),
    rpss(format="HB2", num_sejour="C", groupage="120000054Z"),
    rpss(format="H02", num_sejour="D"),
], fin_derniere="", ini=INI + "FicDetail=sortie/detail.csv\n")

# An input of ungrouped records only, and an empty input.
cas("non_groupes", [rpss(num_sejour="N1"), rpss(format="HA2", num_sejour="N2")])
cas("entree_vide", [], brut=b"")

# 1,000 lines read, 3 of them grouped identically: 0.30 %.
identique = rpss(format="H12", num_sejour="P",
                 groupage=("12", "000", "0054", [("02", "01012007", "30012007", "030"),
                                                 ("02", "31012007", "31012007", "001")]))
cas("pourcentage", [identique] * 3 + [""] * 997)

# The detail file: a record with five problems, one outside the period, two
# rejected lines, a carried grouping that differs and a second FINESS number.
cas("detail", [
    rpss(num_sejour="CINQ", date_naissance="31021950", mpp="99", sexe="3",
         dependances="1 3412", das="        Z999"),
    "ab",
    rpss(format="H01", num_sejour="REJET"),
    rpss(num_sejour="HORS", date_entree="01122007", date_debut_sequence="01122007",
         date_debut_sous_sequence="01122007", date_fin_sous_sequence="15012008",
         date_sortie="15012008", date_fin_sequence="15012008", code_postal="2A004"),
    rpss(format="H12", num_sejour="GHPC", mpp="01", date_fin_sous_sequence="12012007",
         groupage=("12", "000", "0012", [("01", "01012007", "12012007", "012")])),
    rpss(num_sejour="AUTRE", finess_etablissement="750000099"),
], ini=INI + "FicDetail=sortie/detail.csv\n")
