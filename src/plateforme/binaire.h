// Reading the binary table files: exact reads at a position, the one read
// interface of the lookups (`LectureTable`, over a table's in-memory image or
// its file), and the big-endian numbers of their records. The same on every
// system; built on the binary streams of the platform layer.
#ifndef KORVANE_PLATEFORME_BINAIRE_H_
#define KORVANE_PLATEFORME_BINAIRE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "plateforme/plateforme.h"

namespace korvane {

// Reads exactly `taille` bytes at `position`. False when the position is
// refused or the file ends first: callers treat it as a record that is not
// there.
inline bool lit_exactement(FichierBinaire& fichier, std::int64_t position, void* destination,
                           std::size_t taille) {
  return position >= 0 && fichier.positionne(position) &&
         fichier.lit(destination, taille) == taille;
}

// The caller's room for the bytes of a table read from its file: a buffer of
// its own for a read of a known size, else memory obtained at the read
// through `alloue_caracteres` (so that tests can make it fail), kept until
// the scratch goes. A read from a table's image never uses it.
class Brouillon {
 public:
  Brouillon() = default;
  explicit Brouillon(std::span<unsigned char> fixe) : fixe_(fixe) {}
  Brouillon(const Brouillon&) = delete;
  Brouillon& operator=(const Brouillon&) = delete;

  // `taille` bytes to read into, or null when memory cannot be had.
  unsigned char* place(std::size_t taille);

 private:
  std::span<unsigned char> fixe_;
  std::unique_ptr<char[]> tas_;
};

// What a table read gave.
enum class IssueLecture {
  lue,          // the result holds the bytes there are (see LectureTable::lit)
  sans_memoire  // the scratch could not be had: nothing was read
};

// How every lookup reads a table: at a position, from the table's in-memory
// image when it has one, else from its file. The answer is the same either
// way, byte for byte, whatever the table holds.
class LectureTable {
 public:
  // A table held in memory, read in place.
  LectureTable(std::span<const unsigned char> image) : image_(image) {}
  // A table read from its file, into the caller's scratch.
  LectureTable(FichierBinaire& fichier) : fichier_(&fichier) {}

  // Reads the `n` bytes at `position`: `*resultat` then shows those of them
  // that the table holds, all `n` unless it ends first (none for a negative
  // position or one past its end), in the image or in `brouillon`. Inline for
  // the image; the file through `lit_du_fichier`.
  IssueLecture lit(std::int64_t position, std::size_t n, std::span<const unsigned char>* resultat,
                   Brouillon& brouillon) const {
    if (fichier_ != nullptr) return lit_du_fichier(position, n, resultat, brouillon);
    const auto taille = static_cast<std::int64_t>(image_.size());
    if (position < 0 || position > taille) {
      *resultat = {};
    } else {
      const auto reste = static_cast<std::size_t>(taille - position);
      *resultat = image_.subspan(static_cast<std::size_t>(position), n < reste ? n : reste);
    }
    return IssueLecture::lue;
  }

  // The `n` bytes (n above 0) at `position`, or null when the table does not hold them
  // all or the scratch cannot be had (`*sans_memoire` then says which, when
  // given).
  const unsigned char* lit_exactement(std::int64_t position, std::size_t n, Brouillon& brouillon,
                                      bool* sans_memoire = nullptr) const {
    std::span<const unsigned char> lus;
    const IssueLecture issue = lit(position, n, &lus, brouillon);
    if (sans_memoire != nullptr) *sans_memoire = issue == IssueLecture::sans_memoire;
    return issue == IssueLecture::lue && lus.size() == n ? lus.data() : nullptr;
  }

 private:
  IssueLecture lit_du_fichier(std::int64_t position, std::size_t n,
                              std::span<const unsigned char>* resultat, Brouillon& brouillon) const;

  std::span<const unsigned char> image_;
  FichierBinaire* fichier_ = nullptr;
};

// Records of 4 bytes: the offset (a multiple of 4) from which a scan for one
// whose first byte is `octet` must start, no record before it beginning
// with that byte. Where the processor has SSE2 (every x86-64 and the 32-bit
// Windows build) the records are screened eight at a time; elsewhere the
// answer is 0, the scan then starting from the first record.
std::size_t debut_recherche_premier_octet(const unsigned char* enregs, std::size_t taille,
                                          unsigned char octet);

// Big-endian numbers of the binary files, assembled in unsigned types.
inline std::uint32_t lit_be16(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 8) | std::uint32_t{p[1]};
}
inline std::uint32_t lit_be32(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
         std::uint32_t{p[3]};
}

}  // namespace korvane

#endif  // KORVANE_PLATEFORME_BINAIRE_H_
