/*
 * Reads a whole file into memory, and replaces a file in one step. Reading turns away directories
 * and special files before opening them, takes the bytes block by block under the size cap, then
 * compares the total with the size the file reports. Writing fills a temporary next to the target,
 * flushes it, closes it and renames it, in that order, while a guard object deletes the temporary
 * on an early return. Failures come back as French messages.
 */
#include "fichiers.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <system_error>

#include "genres.h"
#include "plateforme/chemins.h"
#include "plateforme/plateforme.h"

namespace korvane::outil_tables {

namespace {

struct FermeFichier {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FichierC = std::unique_ptr<std::FILE, FermeFichier>;

// To be called before another library call can change errno.
std::string raison() {
  return std::strerror(errno);
}

// Removes the temporary unless the rename went through.
class Temporaire {
 public:
  explicit Temporaire(std::filesystem::path chemin) : chemin_(std::move(chemin)) {}
  Temporaire(const Temporaire&) = delete;
  Temporaire& operator=(const Temporaire&) = delete;
  ~Temporaire() {
    if (!garde_) {
      std::error_code ignore;
      std::filesystem::remove(chemin_, ignore);
    }
  }
  const std::filesystem::path& chemin() const { return chemin_; }
  void garde() { garde_ = true; }

 private:
  std::filesystem::path chemin_;
  bool garde_ = false;
};

}  // namespace

Contenu lit_fichier(const std::filesystem::path& chemin) {
  Contenu c;
  std::error_code ec;
  if (std::filesystem::is_directory(chemin, ec)) {
    c.erreur = "c'est un répertoire, pas un fichier";
    return c;
  }
  // Looked at before it is opened: a FIFO would wait for a writer, and a
  // device may never end.
  const auto genre = std::filesystem::status(chemin, ec).type();
  // A missing path is let through, so that the open below fails and its errno gives the message.
  if (!ec && genre != std::filesystem::file_type::regular &&
      genre != std::filesystem::file_type::not_found) {
    c.erreur = "ce n'est pas un fichier ordinaire (tube, périphérique…)";
    return c;
  }
  const auto f = ouvre_fichier_binaire(octets_chemin(chemin));
  if (!f) {
    c.erreur = errno == EINVAL
                   ? std::string("ce n'est pas un fichier ordinaire (tube, périphérique…)")
                   : "impossible d'ouvrir le fichier (" + raison() + ")";
    return c;
  }
  std::uint8_t tampon[65536];
  for (;;) {
    const std::size_t n = f->lit(tampon, sizeof tampon);
    c.octets.insert(c.octets.end(), tampon, tampon + n);
    // Checked after each block, so at most 64 KiB beyond the cap is held; a file of exactly the
    // cap passes.
    if (c.octets.size() > TAILLE_FICHIER_MAX) {
      c.octets.clear();
      c.erreur = "fichier de plus de " + std::to_string(TAILLE_FICHIER_MAX) + " octets";
      return c;
    }
    if (n < sizeof tampon) break;
  }
  // The loop ends on a short block, which a read error gives as well as the end of the file; this
  // comparison tells them apart. A negative size skips it.
  if (f->taille() >= 0 && static_cast<std::uint64_t>(f->taille()) != c.octets.size()) {
    c.octets.clear();
    c.erreur = "erreur de lecture";
    return c;
  }
  c.lu = true;
  return c;
}

bool ecrit_fichier(const std::filesystem::path& cible, std::span<const std::uint8_t> octets,
                   std::string& erreur) {
  std::error_code ec;
  if (std::filesystem::is_directory(cible, ec)) {
    erreur = "c'est un répertoire";
    return false;
  }
  // The temporary goes in the target's own directory, because a rename cannot cross file systems.
  const std::filesystem::path repertoire =
      cible.has_parent_path() ? cible.parent_path() : std::filesystem::path(".");
  // A name no other file has: random, and checked before the creation. The
  // "x" mode of fopen would close the window between the two, but not every C
  // runtime has it.
  std::random_device alea;
  // Mixed into the name because the standard lets random_device yield the same sequence on each
  // run.
  const auto horloge = static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() & 0xFFFFFFFFu);
  FichierC f;
  std::unique_ptr<Temporaire> temporaire;
  for (int essai = 0; essai < 16 && !f; ++essai) {
    char suffixe[32];
    std::snprintf(suffixe, sizeof suffixe, ".%08x%08x.tmp", alea() ^ horloge, alea());
    auto chemin = repertoire / ("." + cible.filename().string() + suffixe);
    // A name already taken uses up one of the 16 tries; a failed creation ends them.
    if (std::filesystem::exists(chemin, ec)) continue;
    f.reset(std::fopen(octets_chemin(chemin).c_str(), "wb"));
    if (!f) break;
    temporaire = std::make_unique<Temporaire>(std::move(chemin));
  }
  if (!f) {
    erreur = "impossible de créer un fichier temporaire dans " +
             chemin_en_utf8(octets_chemin(repertoire)) + " (" + raison() + ")";
    return false;
  }
  // An empty table is a valid file (a test may want one): nothing to write.
  const bool ecrit =
      (octets.empty() || std::fwrite(octets.data(), 1, octets.size(), f.get()) == octets.size()) &&
      std::fflush(f.get()) == 0;
  // Kept now, since fclose may change errno. If only the close fails, errno is read after it
  // instead.
  const std::string probleme = ecrit ? std::string() : raison();
  // Closed before the rename: Windows does not normally rename a file that is still open.
  const bool ferme = std::fclose(f.release()) == 0;
  if (!ecrit || !ferme) {
    erreur = "erreur d'écriture (" + (ecrit ? raison() : probleme) + ")";
    return false;
  }
  std::filesystem::rename(temporaire->chemin(), cible, ec);
  if (ec) {
    erreur = "impossible de remplacer le fichier (" + ec.message() + ")";
    return false;
  }
  temporaire->garde();
  return true;
}

}  // namespace korvane::outil_tables
