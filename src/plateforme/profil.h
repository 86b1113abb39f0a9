// The INI reader used where the system has no profile reader of its own.
#ifndef KORVANE_PLATEFORME_PROFIL_H_
#define KORVANE_PLATEFORME_PROFIL_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::interne {

// The reader keeps the first LONGUEUR_MAX_LIGNE_PROFIL bytes of each line of
// the INI file and skips the rest of it: far more than any section, key and
// value need, and a bound on the memory an endless line can take.
inline constexpr std::size_t LONGUEUR_MAX_LIGNE_PROFIL = 64 * 1024;

// Looks for one key of one section, fed the file line by line (line ends
// removed). The rules are those of the Windows profile reader:
// - a UTF-8 byte-order mark at the start of the file is skipped;
// - blanks (space, tab, vertical tab, form feed) around a line, a section
//   name, a key and a value do not count;
// - a line whose first character is ';' is a comment; '#' is no comment;
// - "[name]" opens a section; the name runs to the last ']' of the line,
//   whatever follows it is ignored; a '[' without ']' is an ordinary line;
// - sections and keys are matched without regard to ASCII letter case;
// - only the first section of a name is searched, a later one of the same
//   name is ignored, and so are lines before the first section;
// - in that section the first line whose key matches gives the answer: the
//   text after its first '=', or an empty value when it has no '=';
// - a NUL ends a name, and ends the value where it stands, as in a
//   terminated text;
// - the value, so ended and without its surrounding blanks, loses both quotes
//   when it has at least 2 characters and its first and last are the same
//   quote, ' or ";
// - the value is then cut to 259 characters.
class RechercheProfil {
 public:
  RechercheProfil(std::string_view section, std::string_view cle);

  // Takes the next line of the file; true once the answer is known and the
  // rest of the file no longer matters.
  bool ligne(std::string_view texte);

  // The value found, or an empty text.
  const std::string& valeur() const { return valeur_; }

 private:
  enum class Etat { avant_section, dans_section, termine };

  std::string section_;
  std::string cle_;
  Etat etat_ = Etat::avant_section;
  bool premiere_ligne_ = true;
  std::string valeur_;
};

}  // namespace korvane::interne

#endif  // KORVANE_PLATEFORME_PROFIL_H_
