"""Writes entree.rpss, the example input of the demo installation: made-up
stays of a made-up establishment, mixing the four record kinds, valid records,
blocking and non-blocking errors, rejected lines, a record outside the period
and carried groupings that agree and differ with the example tables.

    python3 exemple/fabrique_entree.py
"""
import os
import sys

ICI = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(ICI, "..", "tests", "bout_en_bout"))
from rpss import ecrit, rpss  # noqa: E402

lignes = [
    # Stay A: two sub-sequences of one sequence, 01/01 to 31/03/2007.
    rpss(num_sejour="A0001", date_sortie="31032007", date_fin_sequence="31032007",
         date_fin_sous_sequence="31012007"),
    rpss(format="HA2", num_sejour="A0001", date_sortie="31032007", date_fin_sequence="31032007",
         num_sous_sequence="002", date_debut_sous_sequence="01022007",
         date_fin_sous_sequence="31032007", mpa="02", indice_karnofsky="060"),
    # Stay B: grouped input that agrees with the computed grouping.
    rpss(format="H12", num_sejour="B0002", code_postal="69003",
         groupage=("11", "000", "0050", [("04", "01012007", "30012007", "030"),
                                         ("03", "31012007", "31012007", "001")])),
    # Stay B again: grouped input whose GHPC differs.
    rpss(format="HB2", num_sejour="B0002", num_sous_sequence="002", code_postal="69003",
         date_debut_sous_sequence="15012007", date_fin_sous_sequence="31012007",
         groupage=("11", "000", "0099", [("04", "15012007", "30012007", "016"),
                                         ("03", "31012007", "31012007", "001")])),
    # Stay C: grouped input whose zones differ (one zone instead of two).
    rpss(format="H12", num_sejour="C0003", code_postal="13008", mpp="02", mpa="03",
         indice_karnofsky="080",
         groupage=("11", "000", "0024", [("02", "01012007", "31012007", "031")])),
    # Stay D: same grouping but another return code (the record has 504).
    rpss(format="H12", num_sejour="D0004", sexe="3",
         groupage=("11", "000", "0050", [("04", "01012007", "30012007", "030"),
                                         ("03", "31012007", "31012007", "001")])),
    # Stay E: a long stay over three intervals, Corsican postal code.
    rpss(num_sejour="E0005", code_postal="2A004", date_entree="01032007",
         date_debut_sequence="01032007", date_debut_sous_sequence="01032007",
         date_sortie="", mode_sortie="", date_fin_sequence="",
         date_fin_sous_sequence="15052007", date_naissance="01012007"),
    # Stay F: foreign resident, principal diagnosis not listed (515).
    rpss(num_sejour="F0006", code_postal="99100", dp="C509", mpp="09", indice_karnofsky="020"),
    # Stay G: blocking error, birth date invalid (2), MPP unknown (25).
    rpss(num_sejour="G0007", date_naissance="31021950", mpp="99"),
    # Stay H: outside the period (sub-sequence ends in 2008), carrying 3 zones.
    rpss(format="H12", num_sejour="H0008", date_entree="01122007", date_debut_sequence="01122007",
         date_debut_sous_sequence="01122007", date_sortie="15012008",
         date_fin_sequence="15012008", date_fin_sous_sequence="15012008",
         groupage=("11", "000", "0054", [("03", "01122007", "30122007", "030"),
                                         ("03", "31122007", "10012008", "011"),
                                         ("04", "11012008", "15012008", "005")])),
    # Stay I: a blank associated care mode (516), non-blocking.
    rpss(num_sejour="I0009", mpa="", code_postal="75015"),
    # Stay J: further care modes, one unknown (527), and a bad dependence score (520).
    rpss(num_sejour="J0010", codes_complementaires="0102  99", dependances="12 412"),
    # Rejected lines: empty, too short, unknown kind, wrong length.
    "",
    "H0",
    rpss(format="H01", num_sejour="K0011"),
    rpss(num_sejour="K0011") + " ",
    # Stay K: associated diagnoses, one listed and one not (528), entry mode 7 from 5 (507).
    rpss(num_sejour="K0011", das="C780    I509    Z999    ", mode_entree="7", provenance="5"),
    # Stay L: no discharge yet, sub-sequence in progress.
    rpss(num_sejour="L0012", date_sortie="", mode_sortie="", date_fin_sequence="",
         date_debut_sous_sequence="01112007", date_fin_sous_sequence="30112007",
         date_entree="01102007", date_debut_sequence="01102007", code_postal="33000"),
    # Stay M: grouped input with a blank zone count (no zones carried).
    rpss(format="H12", num_sejour="M0013", groupage="110000050 "),
    # Stay N: sub-sequence ending after its sequence (24), blocking.
    rpss(num_sejour="N0014", date_fin_sequence="20012007", date_sortie="20012007"),
    # Stay O: blank Karnofsky index (26), blocking.
    rpss(num_sejour="O0015", indice_karnofsky=""),
    # Stay P: an index above every one listed for its pair (524).
    rpss(num_sejour="P0016", indice_karnofsky="100"),
    # Stay Q: an index between two listed ones (525).
    rpss(num_sejour="Q0017", indice_karnofsky="030"),
    # Stay R: a pair of care modes absent from the GHPC table (517).
    rpss(num_sejour="R0018", mpa="04"),
    # Stay S: born on the day of entry, overseas postal code.
    rpss(num_sejour="S0019", date_naissance="01012007", code_postal="97400"),
    # Stay T: sub-sequence ending on the first day of the period: outside it.
    rpss(num_sejour="T0020", date_entree="01112006", date_debut_sequence="01112006",
         date_debut_sous_sequence="01112006", date_fin_sous_sequence="01122006",
         date_sortie="01122006", date_fin_sequence="01122006"),
    # Stay A once more, after other stays: it gets a new sequential number.
    rpss(num_sejour="A0001", num_sequence="02", date_sortie="31032007",
         date_debut_sequence="01032007", date_fin_sequence="31032007",
         date_debut_sous_sequence="01032007", date_fin_sous_sequence="31032007"),
]

ecrit(os.path.join(ICI, "entree.rpss"), lignes)
