// Parts of the platform layer that are the same on every system: the heap
// with its failure seam, the clock (today's date and the time stamp) with
// their test seams, and a command's main.
#include <array>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>

#include "plateforme/plateforme.h"
#include "plateforme/plateforme_interne.h"

namespace korvane {

namespace {

// The library runs on its caller's thread, one run at a time (VerrouTraitement);
// the seams are plain state like the rest of the library-wide state.
int rang_echec_allocation = 0;

bool date_fixee = false;
std::array<char, 9> date_fixe{};

std::optional<Horodatage> horodatage_fixe;

}  // namespace

int execute_commande(const char* nom, int (*commande)(int, char**), int argc,
                     char** argv) noexcept {
  const ConsoleUtf8 console;
  const char* message = nullptr;
  int code = 0;
  try {
    return commande(argc, argv);
  } catch (const std::bad_alloc&) {
    message = " : mémoire insuffisante.\n";
    code = SORTIE_COMMANDE_MEMOIRE;
  } catch (...) {
    message = " : défaillance interne.\n";
    code = SORTIE_COMMANDE_DEFAILLANCE;
  }
  std::fflush(stdout);
  std::fputs(nom, stderr);
  std::fputs(message, stderr);
  return code;
}

// The same rule on every system; only how a path splits and how a directory
// is known again are the system's.
bool designe_table(const std::string& repertoire, const std::string& nom,
                   const std::string& chemin) {
  const std::optional<IdentiteFichier> table = identite_binaire(repertoire, nom);
  if (table && table == identite_fichier(chemin)) return true;
  const std::string chemin_table = repertoire + nom;
  const auto [repertoire_table, nom_table] = interne::coupe_chemin(chemin_table);
  const auto [repertoire_chemin, nom_chemin] = interne::coupe_chemin(chemin);
  return !nom_table.empty() && interne::egal_sans_casse(nom_table, nom_chemin) &&
         interne::meme_repertoire(repertoire_table, repertoire_chemin);
}

bool echec_memoire_injecte() {
  return rang_echec_allocation > 0 && --rang_echec_allocation == 0;
}

std::unique_ptr<char[]> alloue_caracteres(std::size_t taille) {
  if (echec_memoire_injecte()) return nullptr;
  // Zero-filled, so that a block never holds bytes that differ from one run
  // or one platform to the next.
  return std::unique_ptr<char[]>(new (std::nothrow) char[taille]());
}

void fait_echouer_allocation(int rang) {
  rang_echec_allocation = rang > 0 ? rang : 0;
}

bool meme_fichier(const std::string& chemin_a, const std::string& chemin_b) {
  const std::optional<IdentiteFichier> a = identite_fichier(chemin_a);
  return a && a == identite_fichier(chemin_b);
}

void date_du_jour(char* destination) {
  if (destination == nullptr) return;
  if (date_fixee) {
    std::memcpy(destination, date_fixe.data(), date_fixe.size());
    return;
  }
  Horodatage maintenant;
  if (!interne::horodatage_systeme(maintenant)) {
    // No clock: a fixed, recognisable date rather than whatever the
    // destination held.
    std::memcpy(destination, "00000000", 9);
    return;
  }
  const int annee = maintenant.annee;
  const int mois = maintenant.mois;
  const int jour = maintenant.jour;
  // Formatted into room for any int, then cut to the 8 characters of the
  // field; kept for the next call of the same day (once a record).
  static int annee_formatee = -1, mois_formate = -1, jour_formate = -1;
  static char texte[40];
  if (annee != annee_formatee || mois != mois_formate || jour != jour_formate) {
    std::snprintf(texte, sizeof texte, "%04d%02d%02d", annee, mois, jour);
    annee_formatee = annee;
    mois_formate = mois;
    jour_formate = jour;
  }
  std::memcpy(destination, texte, 8);
  destination[8] = '\0';
}

void fixe_date_du_jour(const char* aaaammjj) {
  if (aaaammjj == nullptr) {
    date_fixee = false;
    return;
  }
  date_fixe.fill('\0');
  // Up to 8 characters; a shorter text is taken as it is.
  for (std::size_t i = 0; i < 8 && aaaammjj[i] != '\0'; ++i) date_fixe[i] = aaaammjj[i];
  date_fixee = true;
}

std::optional<Horodatage> horodatage_local() {
  if (horodatage_fixe) return horodatage_fixe;
  Horodatage maintenant;
  if (!interne::horodatage_systeme(maintenant)) return std::nullopt;
  return maintenant;
}

void fixe_horodatage(const Horodatage* fixe) {
  horodatage_fixe = fixe != nullptr ? std::optional<Horodatage>(*fixe) : std::nullopt;
}

}  // namespace korvane
