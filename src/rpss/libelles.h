// The French label of every code a record can receive (control codes, the
// out-of-period code 27, the fatal codes), of every reason for which a line is
// rejected, and of every finding about the run as a whole. One table: the
// detail file, the command and the guide to the outputs all read it.
//
// Labels are Windows-1252 bytes (they go into the run's files); each says
// what is wrong and, where it helps, what to correct. No label holds a
// semicolon, the separator of the detail file.
#ifndef KORVANE_RPSS_LIBELLES_H_
#define KORVANE_RPSS_LIBELLES_H_

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "rpss/enreg_rpss.h"

namespace korvane {

// Which family a label belongs to; the same number can mean different things
// in two families (control code 3 and fatal code 3).
enum class FamilleCode {
  controle,   // control list, 1 to 499 blocking, 500 and above not
  retour,     // return code only: 27, out of the period
  fatale,     // fatal list: 3 and 9
  rejet,      // a line that the loop rejects
  execution,  // a finding about the run as a whole
};

// Why the loop rejects a line.
enum class Rejet {
  longueur_nulle = 1,
  trop_court = 2,
  format = 3,
  allocation = 4,
  groupage = 5,
};

// What the run finds about itself (and about carried groupings that differ).
enum class ConstatExecution {
  table_inutilisable = 1,
  codegeog_absent = 2,
  borne_invalide = 3,
  periode_inversee = 4,
  second_finess = 5,
  ghpc_different = 6,
  zones_differentes = 7,
  ghpc_et_zones_differents = 8,
  code_retour_different = 9,
  detail_precedent_illisible = 10,
};

inline constexpr std::size_t NB_MAX_CHAMPS_LIBELLE = 3;

struct Libelle {
  FamilleCode famille;
  int code;
  std::string_view texte;  // Windows-1252
  // The fields of the record that the code is about, in the order the
  // control reads them; none for the fatal codes, rejections and the run.
  std::array<ChampNomme, NB_MAX_CHAMPS_LIBELLE> champs{};
  std::size_t nb_champs = 0;
};

// Every label, family after family, codes ascending.
std::span<const Libelle> tous_les_libelles();

// The label of a code of the control list (or 27), of a fatal code; null when
// the code has none.
const Libelle* libelle_controle(int code);
const Libelle* libelle_fatal(int code);
const Libelle& libelle_rejet(Rejet rejet);
const Libelle& libelle_execution(ConstatExecution constat);

// The text of the code column: three digits for the record codes ("002",
// "027", "009"), "R" and two digits for a rejection ("R03"), "E" and two
// digits for a finding about the run ("E04").
std::string identifiant_code(const Libelle& libelle);

}  // namespace korvane

#endif  // KORVANE_RPSS_LIBELLES_H_
