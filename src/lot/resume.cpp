#include "lot/resume.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <utility>
#include <vector>

#include "genere_rapss.h"
#include "lot/contexte.h"
#include "lot/traitement.h"
#include "plateforme/chemins.h"
#include "rpss/dates.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

// Builds the document: objects and arrays opened and closed in turn, each
// member on its own indented line, or all on one line for the small objects
// that make the rows of a list. Keys are the program's own ASCII names.
class Json {
 public:
  explicit Json(std::string& sortie) : s_(sortie) {}

  // An object or an array, as the member `cle` of the object being written,
  // or as the next element of an array (no key), or as the document.
  void objet(std::string_view cle = {}, bool en_ligne = false) { ouvre(cle, '{', '}', en_ligne); }
  void tableau(std::string_view cle = {}, bool en_ligne = false) { ouvre(cle, '[', ']', en_ligne); }
  void ferme() {
    const Niveau niveau = pile_.back();
    pile_.pop_back();
    if (!niveau.en_ligne && !niveau.vide) nouvelle_ligne();
    s_ += niveau.fermeture;
    if (pile_.empty()) s_ += '\n';
  }

  void texte(std::string_view cle, std::string_view utf8) {
    membre(cle);
    s_ += chaine_json(utf8);
  }
  // Text of the run's files, in Windows-1252.
  void texte_cp1252(std::string_view cle, std::string_view cp1252) {
    texte(cle, utf8_depuis_cp1252(cp1252, U'\uFFFD'));
  }
  void nombre(std::string_view cle, std::int64_t valeur) {
    membre(cle);
    s_ += std::to_string(valeur);
  }
  void nul(std::string_view cle) {
    membre(cle);
    s_ += "null";
  }

 private:
  struct Niveau {
    char fermeture;
    bool en_ligne;
    bool vide = true;
  };

  void ouvre(std::string_view cle, char ouverture, char fermeture, bool en_ligne) {
    if (!pile_.empty()) membre(cle);
    // Inside a one-line object everything stays on its line.
    const bool dans_une_ligne = !pile_.empty() && pile_.back().en_ligne;
    s_ += ouverture;
    pile_.push_back({fermeture, en_ligne || dans_une_ligne});
  }

  void membre(std::string_view cle) {
    Niveau& niveau = pile_.back();
    if (!niveau.vide) s_ += ',';
    if (!niveau.en_ligne) {
      nouvelle_ligne();
    } else if (!niveau.vide) {
      s_ += ' ';
    }
    niveau.vide = false;
    if (!cle.empty()) {
      s_ += '"';
      s_ += cle;
      s_ += "\": ";
    }
  }

  void nouvelle_ligne() {
    s_ += '\n';
    s_.append(2 * pile_.size(), ' ');
  }

  std::string& s_;
  std::vector<Niveau> pile_;
};

// A path as the system's bytes, in UTF-8 as the page shows it.
void chemin(Json& j, std::string_view cle, std::string_view octets) {
  j.texte(cle, chemin_en_utf8(octets));
}

// The full path of a path setting, null when the setting is empty.
void chemin_complet(Json& j, std::string_view cle, std::string_view octets) {
  if (octets.empty()) {
    j.nul(cle);
  } else {
    chemin(j, cle, chemin_complet_normalise(octets));
  }
}

// A bound of the period: DDMMYYYY as the caller gave it, then as YYYY-MM-DD
// when it is a calendar date, null otherwise.
void bornes(Json& j, const ContexteTraitement& c) {
  const std::pair<std::string_view, const std::array<char, 8>*> bornes[] = {
      {"debut", &c.date_debut_periode}, {"fin", &c.date_fin_periode}};
  j.objet("periode", true);
  for (const auto& [cle, borne] : bornes) {
    j.texte_cp1252(cle, std::string_view(borne->data(), borne->size()));
  }
  for (const auto& [cle, borne] : bornes) {
    const std::string cle_iso = std::string(cle) + "_iso";
    const DateDecodee date = decode_date(borne->data());
    if (!date.bien_formee_et_valide) {
      j.nul(cle_iso);
      continue;
    }
    char iso[32];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", date.annee, date.mois, date.jour);
    j.texte(cle_iso, iso);
  }
  j.ferme();
}

void compteurs(Json& j, const ContexteTraitement& c) {
  const CompteursComparaison& k = c.comparaison;
  const std::pair<std::string_view, std::int64_t> valeurs[] = {
      {"nb_lus", c.nb_lus},
      {"nb_ignores", c.nb_ignores},
      {"nb_err_bloquantes", c.nb_err_bloquantes},
      {"nb_err_non_bloquantes", c.nb_err_non_bloquantes},
      {"nb_hors_periode", c.nb_hors_periode},
      {"nb_h02", c.nb_h02},
      {"nb_h12", c.nb_h12},
      {"nb_rapss_ecrits", c.nb_rapss_ecrits},
      {"nb_groupage_identique", k.nb_groupage_identique},
      {"nb_code_retour_different", k.nb_code_retour_different},
      {"nb_zones_differentes", k.nb_zones_differentes},
      {"nb_ghpc_different", k.nb_ghpc_different},
      {"nb_ghpc_et_zones_differents", k.nb_ghpc_et_zones_differents},
  };
  j.objet("compteurs");
  for (const auto& [cle, valeur] : valeurs) j.nombre(cle, valeur);
  j.ferme();
}

// Each record compared counted once, by its outcome: the report counts a
// record whose return code alone differs among the identical ones too.
void comparaison(Json& j, const DonneesRapport& d) {
  const auto n = [&d](LigneComparaison ligne) { return d.comparaison[ligne].nombre; };
  j.objet("comparaison");
  j.nombre("enregistrements_compares", d.nb_compares);
  j.nombre("identique", n(COMPARAISON_IDENTIQUE) - n(COMPARAISON_CODE_RETOUR));
  j.nombre("code_retour_different", n(COMPARAISON_CODE_RETOUR));
  j.nombre("zones_differentes", n(COMPARAISON_ZONES));
  j.nombre("ghpc_different", n(COMPARAISON_GHPC));
  j.nombre("ghpc_et_zones_differents", n(COMPARAISON_GHPC_ET_ZONES));
  j.ferme();
}

void repartitions(Json& j, const DonneesRapport& d) {
  j.tableau("ghpc");
  for (const auto& [ghpc, nombre] : d.ghpc) {
    j.objet({}, true);
    j.texte_cp1252("ghpc", ghpc);
    j.nombre("nombre", nombre);
    j.ferme();
  }
  j.ferme();
  j.tableau("zones");
  for (const auto& [zone, compte] : d.zones) {
    j.objet({}, true);
    j.nombre("zone", zone);
    j.nombre("tranches", compte.tranches);
    j.nombre("jours", compte.jours);
    j.ferme();
  }
  j.ferme();
}

// The labels gathered, family after family, codes ascending.
std::vector<std::pair<const Libelle*, const CompteConstat*>> par_code(const DonneesRapport& d) {
  std::vector<std::pair<const Libelle*, const CompteConstat*>> liste;
  for (const auto& [libelle, compte] : d.constats) liste.emplace_back(libelle, &compte);
  std::sort(liste.begin(), liste.end(), [](const auto& a, const auto& b) {
    return std::pair(a.first->famille, a.first->code) < std::pair(b.first->famille, b.first->code);
  });
  return liste;
}

void codes(Json& j, const DonneesRapport& d) {
  j.tableau("codes");
  for (const auto& [libelle, compte] : par_code(d)) {
    j.objet({}, true);
    j.texte("code", identifiant_code(*libelle));
    j.texte_cp1252("nature", texte_nature(compte->nature));
    j.texte_cp1252("libelle", libelle->texte);
    j.nombre("nombre", compte->enregistrements.nombre);
    // Only a control code or 027 can be a record's return code.
    if (libelle->famille == FamilleCode::controle || libelle->famille == FamilleCode::retour) {
      const auto retenus = d.retenus.find(libelle->code);
      j.nombre("code_retour", retenus == d.retenus.end() ? 0 : retenus->second);
    } else {
      j.nul("code_retour");
    }
    j.ferme();
  }
  j.ferme();
}

// What the run found about itself, each finding with its field and value
// (every one is kept: there are at most a few hundred).
void constats_traitement(Json& j, const DonneesRapport& d) {
  j.tableau("constats_traitement");
  for (const auto& [libelle, compte] : par_code(d)) {
    if (compte->nature != NatureConstat::execution) continue;
    for (const Renvoi& r : compte->enregistrements.renvois) {
      j.objet({}, true);
      j.texte("code", identifiant_code(*libelle));
      j.texte_cp1252("libelle", libelle->texte);
      if (r.ligne > 0) {
        j.nombre("ligne", r.ligne);
      } else {
        j.nul("ligne");
      }
      j.texte_cp1252("sejour", r.num_sejour);
      j.texte_cp1252("champ", r.champ);
      j.texte_cp1252("valeur", r.valeur);
      j.texte_cp1252("explication", r.explication);
      j.ferme();
    }
  }
  j.ferme();
}

// The records out of the period whose carried grouping differs only by
// what the period put in place of the grouping's, per line of the
// comparison that counts them.
void periode_seule(Json& j, const DonneesRapport& d) {
  j.objet("periode_seule", true);
  j.nombre("ghpc_different", d.periode_seule[COMPARAISON_GHPC]);
  j.nombre("code_retour_different", d.periode_seule[COMPARAISON_CODE_RETOUR]);
  j.ferme();
}

// What to correct: the records with a blocking code (027 apart), those of
// them out of the period too, and the stays by their worst code.
void a_corriger(Json& j, const DonneesRapport& d) {
  j.objet("a_corriger");
  j.nombre("enregistrements_avec_code_bloquant", d.nb_avec_code_bloquant);
  j.nombre("dont_hors_periode", d.nb_hors_periode_avec_code_bloquant);
  j.nombre("sejours_bloquants", d.a_corriger.nb_sejours_bloquants);
  j.nombre("sejours_non_bloquants", d.a_corriger.nb_sejours_non_bloquants);
  j.ferme();
}

// The comparison with the previous detail file; null when none was given.
void precedent(Json& j, const ContexteTraitement& c) {
  if (!c.precedent) {
    j.nul("precedent");
    return;
  }
  const ComparaisonAvecPrecedent& p = *c.precedent;
  j.objet("precedent");
  j.objet("fichier", true);
  chemin(j, "valeur", p.chemin);
  chemin_complet(j, "chemin_complet", p.chemin);
  j.ferme();
  if (!p.bilan) {
    j.texte_cp1252("raison", p.raison);
  } else {
    j.nul("raison");
  }
  const BilanPrecedent* b = p.bilan ? &*p.bilan : nullptr;
  const std::pair<std::string_view, std::int64_t BilanPrecedent::*> comptes[] = {
      {"sejours_corriges", &BilanPrecedent::sejours_corriges},
      {"constats_nouveaux", &BilanPrecedent::constats_nouveaux},
      {"constats_restants", &BilanPrecedent::constats_restants},
      {"constats_disparus", &BilanPrecedent::constats_disparus},
      {"sejours_absents", &BilanPrecedent::sejours_absents},
      {"lignes_lues", &BilanPrecedent::lignes_lues},
      {"lignes_illisibles", &BilanPrecedent::lignes_illisibles},
  };
  for (const auto& [cle, membre] : comptes) {
    if (b != nullptr) {
      j.nombre(cle, b->*membre);
    } else {
      j.nul(cle);
    }
  }
  j.ferme();
}

}  // namespace

std::string chaine_json(std::string_view utf8) {
  std::string sortie = "\"";
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto octet = static_cast<unsigned char>(utf8[i]);
    unsigned controle = 0x100;  // none
    if (octet < 0x20 || octet == 0x7F) {
      controle = octet;
    } else if (octet == 0xC2 && i + 1 < utf8.size() &&
               static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(utf8[i + 1]) <= 0x9F) {
      controle = static_cast<unsigned char>(utf8[++i]);
    }
    if (controle != 0x100) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04X", controle);
      sortie += code;
    } else if (octet == '"' || octet == '\\') {
      sortie += '\\';
      sortie += utf8[i];
    } else {
      sortie += utf8[i];
    }
  }
  sortie += '"';
  return sortie;
}

std::string resume_json(const DonneesRapport& d, const DescriptionExecution& x) {
  const ContexteTraitement& c = x.etat->contexte;
  std::string sortie;
  Json j(sortie);
  j.objet();
  j.texte("format", FORMAT_RESUME);
  j.nombre("version_format", VERSION_FORMAT_RESUME);
  j.texte("version_korvane", KORVANE_VERSION_TEXTE);

  j.objet("fichier_ini", true);
  chemin(j, "valeur", x.fichier_ini);
  chemin_complet(j, "chemin_complet", x.fichier_ini);
  j.ferme();
  j.objet("reglages");
  for (const Reglage& r : reglages()) {
    const std::string_view valeur = texte_reglage(c.*r.membre);
    j.objet(r.cle, true);
    chemin(j, "valeur", valeur);
    if (r.chemin) {
      chemin_complet(j, "chemin_complet", valeur);
    } else {
      j.nul("chemin_complet");
    }
    j.ferme();
  }
  j.ferme();
  j.tableau("tables");
  for (const TableDecrite& t : tables_decrites(c.RepTab)) {
    j.objet({}, true);
    j.texte("nom", t.nom);
    chemin_complet(j, "chemin_complet", t.chemin);
    if (t.taille) {
      j.nombre("taille", static_cast<std::int64_t>(*t.taille));
    } else {
      j.nul("taille");
    }
    j.ferme();
  }
  j.ferme();

  bornes(j, c);
  j.texte_cp1252("version_classification", version_classification(x.etat->resultat));
  j.objet("finess", true);
  j.texte_cp1252("juridique", c.finess_juridique_lu.data());
  j.texte_cp1252("etablissement", c.finess_etablissement_lu.data());
  j.ferme();
  compteurs(j, c);
  comparaison(j, d);
  repartitions(j, d);
  codes(j, d);
  constats_traitement(j, d);
  periode_seule(j, d);
  a_corriger(j, d);
  precedent(j, c);
  j.ferme();
  return sortie;
}

}  // namespace korvane
