// Building the bytes of a table file from a TableSource.
#pragma once

#include <cstdint>
#include <vector>

#include "table_source.h"

namespace korvane::outil_tables {

struct ValeursDescripteur {
  std::uint64_t long_enreg = 0;
  std::uint64_t long_section = 0;
  std::uint64_t debut_section = 0;
};

// Where a container section lies: the descriptor a normal build would write
// (given the explicit values of the sections before it), the one actually
// written, and the records' spacing, count and byte length.
struct DispositionSection {
  ValeursDescripteur normale;
  ValeursDescripteur effective;
  std::uint64_t pas = 0;
  std::uint64_t nb_enregistrements = 0;
  std::uint64_t taille_contenu = 0;
};

std::vector<DispositionSection> dispositions(const TableSource& table);

// Index entries written for diagctrl (2600 entries: end of each category's keys)
// or codegeog (1021 entries: first record of each prefix), explicit entries
// included.
std::vector<std::int64_t> index_normal(const TableSource& table);
std::vector<std::int64_t> index_effectif(const TableSource& table);

// The order checks that `ordre libre` turns off.
std::vector<Erreur> verifie_ordre(const TableSource& table);

// What the records and descriptors give, before `octets`, `complete` and
// `tronque`: the bytes up to `limite`, and the whole length.
struct Ebauche {
  std::vector<std::uint8_t> octets;
  std::uint64_t taille = 0;
  std::vector<Erreur> erreurs;
};

Ebauche ebauche(const TableSource& table, std::uint64_t limite);

struct Construction {
  std::vector<std::uint8_t> octets;
  std::vector<Erreur> erreurs;  // when not empty, `octets` means nothing
};

// The table file; the order checks are made unless the source says `ordre libre`.
Construction construit(const TableSource& table);

}  // namespace korvane::outil_tables
