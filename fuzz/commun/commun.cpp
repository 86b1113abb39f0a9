/*
 * Gives the fuzz targets their fixed input tables, files, in-memory binary stream and small
 * checks. Lookups and file helpers report trouble through echec, which aborts, so callers have no
 * error result to test. Because an abort runs no destructors, a RepertoireTemporaire alive at that
 * moment leaves its directory on disk.
 */
#include "commun/commun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace korvane::fuzz {

#include "tables_integrees.inc"

std::string_view table_integree(std::string_view nom) {
  for (const TableIntegree& t : TABLES_INTEGREES) {
    // The view points into the compiled-in array, and its length comes from the table entry, so
    // zero bytes inside a table do not cut it short.
    if (nom == t.nom) return {reinterpret_cast<const char*>(t.octets), t.taille};
  }
  echec("fixed table missing", nom);
}

void ecrit_tables_integrees(const std::string& repertoire) {
  for (const TableIntegree& t : TABLES_INTEGREES) {
    ecrit_fichier(repertoire + "/" + t.nom,
                  std::string_view(reinterpret_cast<const char*>(t.octets), t.taille));
  }
}

RepertoireTemporaire::RepertoireTemporaire() {
  const char* racine = std::getenv("TMPDIR");
  std::string modele =
      std::string(racine != nullptr && *racine != '\0' ? racine : "/tmp") + "/korvane-fuzz-XXXXXX";
  // mkdtemp replaces the X characters in place, so it needs a writable copy ending in a zero byte;
  // modele stays intact for the failure message.
  std::vector<char> tampon(modele.begin(), modele.end());
  tampon.push_back('\0');
  if (::mkdtemp(tampon.data()) == nullptr) echec("cannot create the private directory", modele);
  chemin_ = tampon.data();
}

RepertoireTemporaire::~RepertoireTemporaire() {
  std::error_code erreur;
  // The error_code overload reports a failed removal without throwing a filesystem error out of
  // the destructor.
  std::filesystem::remove_all(chemin_, erreur);
}

std::string RepertoireTemporaire::fichier(std::string_view nom) const {
  std::string chemin = chemin_;
  chemin += '/';
  chemin += nom;
  return chemin;
}

void ecrit_fichier(const std::string& chemin, std::string_view octets) {
  std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
  f.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  // Closing before the test flushes the buffer, so a write that fails only at that point is caught
  // too.
  f.close();
  if (!f) echec("cannot write a file of the target", chemin);
}

std::string lit_fichier(const std::string& chemin) {
  std::ifstream f(chemin, std::ios::binary);
  if (!f) echec("cannot read a file of the target", chemin);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

std::string lisible(std::string_view texte) {
  std::string resultat;
  for (const char c : texte) {
    const auto u = static_cast<unsigned char>(c);
    // The backslash is escaped as well, so a literal one cannot be taken for the start of an
    // escape: a backslash then byte 10 gives \x5C\x0A.
    if (u >= 32 && u < 127 && c != '\\') {
      resultat += c;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", u);
      resultat += hex;
    }
  }
  return resultat;
}

void echec(std::string_view invariant, std::string_view detail) {
  std::fprintf(stderr, "\n*** invariant broken: %.*s\n", static_cast<int>(invariant.size()),
               invariant.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "*** %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::fflush(stderr);
  std::abort();
}

void verifie_egal(long long attendu, long long obtenu, std::string_view invariant) {
  if (attendu == obtenu) return;
  echec(invariant, "expected " + std::to_string(attendu) + ", got " + std::to_string(obtenu));
}

bool BinaireMemoire::positionne(std::int64_t position) {
  if (position < 0) return false;
  // A position past the end is accepted; lit then returns 0.
  position_ = position;
  return true;
}

std::size_t BinaireMemoire::lit(void* destination, std::size_t taille) {
  const auto fin = static_cast<std::int64_t>(octets_.size());
  if (destination == nullptr || taille == 0 || position_ >= fin) return 0;
  // With 10 bytes, position 7 and a request for 8, n is 3 and the position becomes 10, so the next
  // read returns 0.
  const std::size_t n = std::min(taille, static_cast<std::size_t>(fin - position_));
  std::memcpy(destination, octets_.data() + position_, n);
  position_ += static_cast<std::int64_t>(n);
  return n;
}

bool dans_alphabets(std::string_view code) {
  static constexpr std::string_view ALPHABETS[] = {"0123456789", "0123456789ABCDEFGHJ",
                                                   "0123456789C", "0123456789A", "0123456789A"};
  if (code.size() < 5) return false;
  for (std::size_t i = 0; i < 5; ++i) {
    // "09C1A" passes, while "0I000" fails on its second character; characters after the fifth are
    // not looked at.
    if (ALPHABETS[i].find(code[i]) == std::string_view::npos) return false;
  }
  return true;
}

std::uint64_t empreinte(std::string_view octets) {
  std::uint64_t h = 14695981039346656037ULL;
  for (const char c : octets) {
    // Without the cast, a negative char would be sign-extended and change the upper bits of the
    // hash.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ULL;
  }
  return h;
}

}  // namespace korvane::fuzz
