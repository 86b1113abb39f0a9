// The JSON summary: its strings, and what it says of what the run gathered
// in the cases that the runs of the examples and of the end-to-end cases
// (tests/resume/resume_test.py, against the schema and the report) do not
// reach: the run's bytes that UTF-8 lacks or that would act on a terminal,
// bounds that are not dates, the comparison counted once per record.
#include "lot/resume.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lot/contexte.h"
#include "rpss/libelles.h"

namespace korvane {
namespace {

TEST(Resume, ChainesJson) {
  struct Cas {
    std::string utf8;
    std::string json;
  };
  const Cas cas[] = {
      {"période", "\"période\""},
      {"a\"b\\c/d", "\"a\\\"b\\\\c/d\""},
      // Every control character as \u00XX: C0, DEL and C1 (U+009B, the
      // terminal's control sequence introducer).
      {std::string("\x1B[2J\r\n\t\0", 8), "\"\\u001B[2J\\u000D\\u000A\\u0009\\u0000\""},
      {"\x7F\xC2\x9B\xC2\xA0", "\"\\u007F\\u009B\xC2\xA0\""},
  };
  for (const Cas& k : cas) EXPECT_EQ(chaine_json(k.utf8), k.json) << k.json;
}

TEST(Resume, TextesDuTraitementBornesEtComparaison) {
  auto etat = std::make_unique<EtatBibliotheque>();
  ContexteTraitement& c = etat->contexte;
  // A bound of 7 characters, padded with a blank as the run pads it.
  std::copy_n("0112200 ", 8, c.date_debut_periode.begin());
  std::copy_n("29022008", 8, c.date_fin_periode.begin());
  std::copy_n("75\x81\x1B", 5, c.finess_juridique_lu.begin());
  c.FicRPSSorig = "origine.rpss";
  DonneesRapport d;
  d.constats[&libelle_rejet(Rejet::format)].nature = NatureConstat::ligne_rejetee;
  d.constats[&libelle_rejet(Rejet::format)].enregistrements.ajoute({"S1", 4, "format", "X", {}});
  CompteConstat& finess = d.constats[&libelle_execution(ConstatExecution::second_finess)];
  finess.nature = NatureConstat::execution;
  finess.enregistrements.ajoute({"S\xE9j", 7, "finess_etablissement", "75\x81 \x1B", {}});
  d.constats[libelle_controle(27)].nature = NatureConstat::hors_periode;
  d.constats[libelle_controle(27)].enregistrements.ajoute({"S2", 9, {}, {}, {}});
  d.retenus[27] = 1;
  d.comparaison[COMPARAISON_IDENTIQUE].nombre = 5;
  d.comparaison[COMPARAISON_CODE_RETOUR].nombre = 2;
  d.comparaison[COMPARAISON_GHPC].nombre = 1;
  d.nb_compares = 6;

  const std::string json = resume_json(d, {etat.get(), "korvane.ini", std::nullopt});
  for (const char* attendu : {
           "\"periode\": {\"debut\": \"0112200 \", \"fin\": \"29022008\", \"debut_iso\": "
           "null, \"fin_iso\": \"2008-02-29\"}",
           "\"finess\": {\"juridique\": \"75\xEF\xBF\xBD\\u001B\", \"etablissement\": \"\"}",
           // Once per record: 5 identical by the report, 2 of them by their
           // return code only.
           "\"enregistrements_compares\": 6,\n    \"identique\": 3,\n    "
           "\"code_retour_different\": 2,\n    \"zones_differentes\": 0,\n    "
           "\"ghpc_different\": 1,",
           "{\"code\": \"027\", \"nature\": \"hors p\xC3\xA9riode\", \"libelle\": \"Hors "
           "p\xC3\xA9riode : ",
           "\", \"nombre\": 1, \"code_retour\": 1}",
           "{\"code\": \"R03\", \"nature\": \"ligne rejet\xC3\xA9"
           "e\", ",
           "\"nombre\": 1, \"code_retour\": null}",
           "\"sejour\": \"S\xC3\xA9j\", \"champ\": \"finess_etablissement\", \"valeur\": "
           "\"75\xEF\xBF\xBD \\u001B\", \"explication\": \"\"}",
       }) {
    EXPECT_NE(json.find(attendu), std::string::npos) << attendu << "\n" << json;
  }
  // Family after family: the control codes, 027, then the rejections, then
  // the run's findings.
  EXPECT_LT(json.find("\"027\""), json.find("\"R03\""));
  EXPECT_LT(json.find("\"R03\""), json.find("\"code\": \"E05\", \"nature\""));
  EXPECT_NE(json.find("\"constats_traitement\": [\n    {\"code\": \"E05\", \"libelle\": "),
            std::string::npos);
  EXPECT_EQ(json.back(), '\n');
}

}  // namespace
}  // namespace korvane
