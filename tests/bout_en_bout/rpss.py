"""Builds fixed-width RPSS lines field by field, for the example input and the
end-to-end fixtures. Every field has a default that passes every control with
the example tables; a case overrides only what it is about."""

CHAMPS = [  # name, position, length, default
    ("format", 0, 3, "H02"),
    ("finess_juridique", 3, 9, "750000010"),
    ("finess_etablissement", 12, 9, "750000028"),
    ("non_lu_21", 21, 20, " " * 20),
    ("num_sejour", 41, 20, "SEJ0001"),
    ("date_naissance", 61, 8, "15061950"),
    ("sexe", 69, 1, "1"),
    ("code_postal", 70, 5, "75012"),
    ("indicateur_1_2", 75, 1, "2"),
    ("non_lu_76", 76, 9, " " * 9),
    ("date_entree", 85, 8, "01012007"),
    ("mode_entree", 93, 1, "8"),
    ("provenance", 94, 1, " "),
    ("date_sortie", 95, 8, "31012007"),
    ("mode_sortie", 103, 1, "8"),
    ("destination", 104, 1, " "),
    ("num_sequence", 105, 2, "01"),
    ("date_debut_sequence", 107, 8, "01012007"),
    ("date_fin_sequence", 115, 8, "31012007"),
    ("mpp", 123, 2, "05"),
    ("mpa", 125, 2, "01"),
    ("codes_complementaires", 127, 10, " " * 10),
    ("indice_karnofsky", 137, 3, "040"),
    ("dp", 140, 8, "C500"),
    ("das", 148, 56, ""),
    ("dependances", 204, 6, "123412"),
    ("num_sous_sequence", 210, 3, "001"),
    ("date_debut_sous_sequence", 213, 8, "01012007"),
    ("date_fin_sous_sequence", 221, 8, "31012007"),
]


def rpss(groupage=None, **champs):
    """One line without its line end. `groupage` is (version, code retour,
    ghpc, [(zone, debut, fin, jours), ...]) or a raw tail text."""
    ligne = [" "] * 229
    for nom, pos, lg, defaut in CHAMPS:
        valeur = champs.pop(nom, defaut)
        assert len(valeur) <= lg, (nom, valeur)
        ligne[pos:pos + lg] = list(valeur.ljust(lg))
    assert not champs, champs
    texte = "".join(ligne)
    if groupage is None:
        return texte
    if isinstance(groupage, str):
        return texte + groupage
    version, code, ghpc, zones = groupage
    queue = version + code + ghpc + str(len(zones))
    for zone, debut, fin, jours in zones:
        queue += zone + debut + fin + jours
    return texte + queue


def ecrit(chemin, lignes, fin="\r\n"):
    with open(chemin, "wb") as f:
        for l in lignes:
            f.write(l.encode("cp1252") + fin.encode())
