// Decoding of the binary table files: exact reads at a position and the
// big-endian numbers of their records. The same on every system; built on the
// binary streams of the platform layer.
#ifndef KORVANE_PLATEFORME_BINAIRE_H_
#define KORVANE_PLATEFORME_BINAIRE_H_

#include <cstddef>
#include <cstdint>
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

// The `taille` bytes of a table's in-memory image at `position`, or null
// when they are not all in it: the image's counterpart of lit_exactement.
inline const unsigned char* dans_image(std::span<const unsigned char> image, std::int64_t position,
                                       std::size_t taille) {
  if (position < 0 || position > static_cast<std::int64_t>(image.size()) ||
      taille > image.size() - static_cast<std::size_t>(position)) {
    return nullptr;
  }
  return image.data() + position;
}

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
