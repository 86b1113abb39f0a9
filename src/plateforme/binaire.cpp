/*
 * Reads table bytes from a file into the caller's scratch, where the result stays valid only while
 * that buffer does, and finds where a scan of 4-byte records may start.
 */
#include "plateforme/binaire.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvane {

unsigned char* Brouillon::place(std::size_t taille) {
  if (taille <= fixe_.size()) return fixe_.data();
  // Replacing tas_ frees the room of an earlier oversized call, whose pointer must no longer be
  // used.
  tas_ = alloue_caracteres(taille);
  return reinterpret_cast<unsigned char*>(tas_.get());
}

IssueLecture LectureTable::lit_du_fichier(std::int64_t position, std::size_t n,
                                          std::span<const unsigned char>* resultat,
                                          Brouillon& brouillon) const {
  *resultat = {};
  if (n == 0) return IssueLecture::lue;
  unsigned char* octets = brouillon.place(n);
  if (octets == nullptr) return IssueLecture::sans_memoire;
  // A refused position is not reported as a failure: the result stays empty, as for a read past
  // the end.
  if (position < 0 || !fichier_->positionne(position)) return IssueLecture::lue;
  *resultat = {octets, fichier_->lit(octets, n)};
  return IssueLecture::lue;
}

std::size_t debut_recherche_premier_octet(const unsigned char* enregs, std::size_t taille,
                                          unsigned char octet) {
  std::size_t k = 0;
#if defined(__SSE2__)
  // The first bytes of eight records compared at once: the scan starts from
  // the first eight that hold the byte.
  constexpr std::size_t BLOC = sizeof(__m128i);
  constexpr int PREMIERS_OCTETS = 0x1111;  // byte 0 of each record of a block
  const __m128i cherche = _mm_set1_epi8(static_cast<char>(octet));
  // With taille 40, k stops at 32 at the latest: the last 8 bytes are left to the caller's scan.
  for (; taille - k >= 2 * BLOC; k += 2 * BLOC) {
    __m128i premiers;
    __m128i seconds;
    std::memcpy(&premiers, enregs + k, BLOC);
    std::memcpy(&seconds, enregs + k + BLOC, BLOC);
    const __m128i egaux =
        _mm_or_si128(_mm_cmpeq_epi8(premiers, cherche), _mm_cmpeq_epi8(seconds, cherche));
    // A match in record 5 sets bit 4 through the second block; k stays at the first of the eight
    // records.
    if ((_mm_movemask_epi8(egaux) & PREMIERS_OCTETS) != 0) break;
  }
#else
  static_cast<void>(enregs);
  static_cast<void>(taille);
  static_cast<void>(octet);
#endif
  return k;
}

}  // namespace korvane
