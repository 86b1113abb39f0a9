// Test helper: a binary file held in memory, with big-endian writers, so that
// lookups can be tested on exact bytes without the file system.
#ifndef KORVANE_TESTS_FICHIER_MEMOIRE_H_
#define KORVANE_TESTS_FICHIER_MEMOIRE_H_

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plateforme/plateforme.h"

namespace korvane::test {

// Reads go through a cursor that the writers neither use nor move: the writers take absolute
// positions, so a test can patch bytes between two reads.
class FichierMemoire final : public FichierBinaire {
 public:
  explicit FichierMemoire(std::vector<unsigned char> octets = {}) : octets_(std::move(octets)) {}

  // A negative position is refused, leaving cursor and counter as they were. One past the end is
  // accepted; the next read then gives 0 bytes.
  bool positionne(std::int64_t position) override {
    if (position < 0) return false;
    position_ = position;
    ++nb_positionnements;
    return true;
  }
  std::int64_t position() override { return position_; }
  std::size_t lit(void* destination, std::size_t taille) override {
    const auto fin = static_cast<std::int64_t>(octets_.size());
    // Must come before the subtraction below, whose negative result would turn into a huge
    // unsigned size.
    if (position_ >= fin) return 0;
    // Short read at the end: with 5 bytes and the cursor on 3, asking for 4 copies 2.
    const std::size_t n = std::min<std::size_t>(taille, static_cast<std::size_t>(fin - position_));
    std::memcpy(destination, octets_.data() + position_, n);
    position_ += static_cast<std::int64_t>(n);
    return n;
  }
  std::int64_t taille() override { return static_cast<std::int64_t>(octets_.size()); }

  // Writers, growing the file with zeros as needed.
  void ecrit_u8(std::size_t position, unsigned valeur) {
    agrandit(position + 1);
    octets_[position] = static_cast<unsigned char>(valeur);
  }
  // High byte first: 0x1234 puts 0x12 at `position` and 0x34 after it.
  void ecrit_u16(std::size_t position, unsigned valeur) {
    ecrit_u8(position, valeur >> 8 & 0xFF);
    ecrit_u8(position + 1, valeur & 0xFF);
  }
  void ecrit_u32(std::size_t position, std::uint32_t valeur) {
    ecrit_u16(position, valeur >> 16);
    ecrit_u16(position + 2, valeur & 0xFFFF);
  }
  // Grows only, so writing an early field never cuts later ones.
  void agrandit(std::size_t taille) {
    if (octets_.size() < taille) octets_.resize(taille, 0);
  }
  std::vector<unsigned char>& octets() { return octets_; }

  int nb_positionnements = 0;

 private:
  std::vector<unsigned char> octets_;
  std::int64_t position_ = 0;
};

}  // namespace korvane::test

#endif  // KORVANE_TESTS_FICHIER_MEMOIRE_H_
