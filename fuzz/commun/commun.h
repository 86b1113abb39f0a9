// What the fuzz targets share: the fixed tables compiled in, a private
// directory, whole-file reading and writing, streams over memory, a record
// builder and the way a broken invariant stops the run.
#ifndef KORVANE_FUZZ_COMMUN_H_
#define KORVANE_FUZZ_COMMUN_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "enreg_test.h"
#include "plateforme/plateforme.h"
#include "rpss/enreg_rpss.h"

namespace korvane::fuzz {

// One table built by korvane-tables from the sources of the end-to-end cases.
struct TableIntegree {
  const char* nom;  // file name, "transstd.tab" ...
  const unsigned char* octets;
  std::size_t taille;
};

// The bytes of the fixed table `nom`; stops the run when there is none.
std::string_view table_integree(std::string_view nom);

// Writes the six fixed tables into `repertoire` (which must exist).
void ecrit_tables_integrees(const std::string& repertoire);

// A directory of its own under $TMPDIR (or /tmp), removed with its content
// when the object goes, that is at the normal end of the process.
class RepertoireTemporaire {
 public:
  RepertoireTemporaire();
  ~RepertoireTemporaire();
  RepertoireTemporaire(const RepertoireTemporaire&) = delete;
  RepertoireTemporaire& operator=(const RepertoireTemporaire&) = delete;

  // The directory, without a final separator.
  const std::string& chemin() const { return chemin_; }
  // `nom` inside the directory.
  std::string fichier(std::string_view nom) const;

 private:
  std::string chemin_;
};

// Whole files; a failure stops the run (it is the machine, not the library).
void ecrit_fichier(const std::string& chemin, std::string_view octets);
std::string lit_fichier(const std::string& chemin);

// Reports a broken invariant on stderr and aborts, which libFuzzer records as
// a finding with the input that caused it.
[[noreturn]] void echec(std::string_view invariant, std::string_view detail = {});
inline void verifie(bool condition, std::string_view invariant) {
  if (!condition) echec(invariant);
}
void verifie_egal(long long attendu, long long obtenu, std::string_view invariant);

// Text printable in a message: bytes outside 32..126 as \xNN.
std::string lisible(std::string_view texte);

// An output text stream that keeps what is written, as written (no CR LF).
class SortieMemoire final : public FluxTexteSortie {
 public:
  void ecrit(std::string_view texte) override {
    texte_.append(texte);
    non_vide_ += texte.size();
  }
  void vide() override { non_vide_ = 0; }
  bool ferme() override {
    non_vide_ = 0;
    return true;
  }
  bool en_echec() const override { return false; }

  const std::string& texte() const { return texte_; }
  // Bytes written since the last flush.
  std::size_t non_vide() const { return non_vide_; }
  void efface() {
    texte_.clear();
    non_vide_ = 0;
  }

 private:
  std::string texte_;
  std::size_t non_vide_ = 0;
};

// A binary file over bytes held in memory.
class BinaireMemoire final : public FichierBinaire {
 public:
  explicit BinaireMemoire(std::string_view octets) : octets_(octets) {}
  bool positionne(std::int64_t position) override;
  std::int64_t position() override { return position_; }
  std::size_t lit(void* destination, std::size_t taille) override;
  std::int64_t taille() override { return static_cast<std::int64_t>(octets_.size()); }

 private:
  std::string_view octets_;
  std::int64_t position_ = 0;
};

// A 229-character record whose every field passes the controls with the
// fixed tables (the tests' record builder); `met` changes one field.
using Enregistrement = test::EnregTest;

// True when each of the 5 characters of `code` belongs to the alphabet of its
// position in a geographic code decoded from codegeog.tab (digits; digits and
// A to H and J; digits and C; digits and A; digits and A). Written here from
// the table format, apart from the library's decoder that it checks.
bool dans_alphabets(std::string_view code);

// FNV-1a of the bytes: a choice drawn from the input that stays the same for
// the same input.
std::uint64_t empreinte(std::string_view octets);

}  // namespace korvane::fuzz

#endif  // KORVANE_FUZZ_COMMUN_H_
