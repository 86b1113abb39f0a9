// The INI reader used where the system has no profile reader of its own; its
// rules are listed in profil.h.
#include "plateforme/profil.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <sys/stat.h>

#include "plateforme/fichiers_posix.h"
#include "plateforme/plateforme.h"
#include "plateforme/plateforme_interne.h"

namespace korvane {

namespace interne {

namespace {

// The UTF-8 byte-order mark, EF BB BF.
constexpr std::string_view MARQUE_UTF8 = "\uFEFF";

constexpr bool est_blanc(char c) {
  return c == ' ' || c == '\t' || c == '\v' || c == '\f';
}

std::string_view sans_blancs(std::string_view texte) {
  while (!texte.empty() && est_blanc(texte.front())) texte.remove_prefix(1);
  while (!texte.empty() && est_blanc(texte.back())) texte.remove_suffix(1);
  return texte;
}

// Names are kept as terminated texts: a NUL ends them.
std::string_view jusqu_au_nul(std::string_view texte) {
  return texte.substr(0, texte.find('\0'));
}

bool meme_nom(std::string_view lu, std::string_view cherche) {
  return egal_sans_casse(jusqu_au_nul(lu), cherche);
}

}  // namespace

RechercheProfil::RechercheProfil(std::string_view section, std::string_view cle)
    : section_(jusqu_au_nul(section)), cle_(jusqu_au_nul(cle)) {}

bool RechercheProfil::ligne(std::string_view texte) {
  if (etat_ == Etat::termine) return true;
  if (premiere_ligne_) {
    premiere_ligne_ = false;
    if (texte.substr(0, MARQUE_UTF8.size()) == MARQUE_UTF8) texte.remove_prefix(MARQUE_UTF8.size());
  }
  texte = sans_blancs(texte);
  if (texte.empty() || texte.front() == ';') return false;

  if (texte.front() == '[') {
    // The name runs to the last ']' of the line, as the Windows reader reads it.
    const std::size_t fermeture = texte.rfind(']');
    if (fermeture != std::string_view::npos) {
      if (etat_ == Etat::dans_section) {
        // Past the end of the first section of that name: no such key.
        etat_ = Etat::termine;
        return true;
      }
      if (meme_nom(sans_blancs(texte.substr(1, fermeture - 1)), section_)) {
        etat_ = Etat::dans_section;
      }
      return false;
    }
  }
  if (etat_ != Etat::dans_section) return false;

  const std::size_t egal = texte.find('=');
  if (!meme_nom(sans_blancs(texte.substr(0, egal)), cle_)) return false;
  etat_ = Etat::termine;
  if (egal == std::string_view::npos) return true;

  // A NUL ends the value where it stands, before the quotes are looked at.
  std::string_view valeur = sans_blancs(jusqu_au_nul(texte.substr(egal + 1)));
  if (valeur.size() >= 2 && (valeur.front() == '"' || valeur.front() == '\'') &&
      valeur.back() == valeur.front()) {
    valeur = valeur.substr(1, valeur.size() - 2);
  }
  valeur = valeur.substr(0, LONGUEUR_MAX_VALEUR_PROFIL);
  valeur_.assign(valeur);
  return true;
}

}  // namespace interne

std::string lit_profil(const char* fichier, const char* section, const char* cle) {
  if (fichier == nullptr || section == nullptr || cle == nullptr) return {};
  posix::Descripteur descripteur = posix::ouvre_en_lecture(fichier);
  if (!descripteur.ouvert()) return {};
  // A device or a FIFO may never end (/dev/zero): only a regular file is read.
  struct stat etat {};
  if (::fstat(descripteur.fd(), &etat) != 0 || !S_ISREG(etat.st_mode)) return {};
  posix::LecteurOctets lecteur(std::move(descripteur));
  interne::RechercheProfil recherche(section, cle);

  // Lines end with CR LF, LF or a CR alone. Only the beginning of a line is
  // kept, so that a file of one endless line takes no more memory than that.
  std::string ligne;
  while (lecteur.complete(1)) {
    const char* octets = lecteur.donnees();
    const std::size_t n = lecteur.disponibles();
    std::size_t i = 0;
    while (i < n && octets[i] != '\r' && octets[i] != '\n') ++i;
    ligne.append(octets, std::min(i, interne::LONGUEUR_MAX_LIGNE_PROFIL - ligne.size()));
    if (i == n) {
      lecteur.consomme(n);
      continue;
    }
    const bool cr = octets[i] == '\r';
    lecteur.consomme(i + 1);
    if (cr && lecteur.complete(1) && lecteur.donnees()[0] == '\n') lecteur.consomme(1);
    if (recherche.ligne(ligne)) return recherche.valeur();
    ligne.clear();
  }
  // A read failure before the key was found answers like a missing file.
  if (lecteur.erreur()) return {};
  recherche.ligne(ligne);
  return recherche.valeur();
}

}  // namespace korvane
