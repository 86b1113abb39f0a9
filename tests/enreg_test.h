// Test helper: builds a 229-character RPSS record field by field. Every field
// starts with a value that passes every control with the test tables; a test
// changes only the fields it is about.
#ifndef KORVANE_TESTS_ENREG_TEST_H_
#define KORVANE_TESTS_ENREG_TEST_H_

#include <cstring>
#include <string>
#include <string_view>

#include "rpss/enreg_rpss.h"

namespace korvane::test {

class EnregTest {
 public:
  EnregTest() : texte_(LONGUEUR_ENREG_RPSS, ' ') {
    using namespace champ_rpss;
    met(format, "H02");
    met(finess_juridique, "750000010");
    met(finess_etablissement, "750000028");
    met(num_sejour, "SEJ0001");
    met(date_naissance, "15061950");
    met(sexe, "1");
    met(code_postal, "75012");
    met(indicateur_1_2, "2");
    met(date_entree, "01012007");
    met(mode_entree, "8");
    met(date_sortie, "31012007");
    met(mode_sortie, "8");
    met(num_sequence, "01");
    met(date_debut_sequence, "01012007");
    met(date_fin_sequence, "31012007");
    met(mpp, "05");
    met(mpa, "01");
    met(indice_karnofsky, "040");
    met(dp, "C500");
    met(dependances, "123412");
    met(num_sous_sequence, "001");
    met(date_debut_sous_sequence, "01012007");
    met(date_fin_sous_sequence, "31012007");
  }

  // Sets a field, padded with blanks to its width.
  EnregTest& met(Champ champ, std::string_view valeur) {
    std::string v(valeur.substr(0, champ.longueur));
    v.resize(champ.longueur, ' ');
    texte_.replace(champ.position, champ.longueur, v);
    return *this;
  }

  const char* c_str() const { return texte_.c_str(); }
  const std::string& texte() const { return texte_; }

 private:
  std::string texte_;
};

}  // namespace korvane::test

#endif  // KORVANE_TESTS_ENREG_TEST_H_
