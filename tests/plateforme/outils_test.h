// Helpers of the platform tests: a temporary directory per test, and files
// written and read back as raw bytes.
#ifndef KORVANE_TESTS_PLATEFORME_OUTILS_TEST_H_
#define KORVANE_TESTS_PLATEFORME_OUTILS_TEST_H_

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace korvane::test {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class RepertoireTemporaire {
 public:
  RepertoireTemporaire() {
    std::random_device alea;
    for (int essai = 0; essai < 100; ++essai) {
      const auto candidat =
          std::filesystem::temp_directory_path() / ("korvane-plateforme-" + std::to_string(alea()));
      if (std::filesystem::create_directory(candidat)) {
        chemin_ = candidat;
        return;
      }
    }
    throw std::runtime_error("no temporary directory");
  }
  ~RepertoireTemporaire() {
    std::error_code ignore;
    std::filesystem::remove_all(chemin_, ignore);
  }
  RepertoireTemporaire(const RepertoireTemporaire&) = delete;
  RepertoireTemporaire& operator=(const RepertoireTemporaire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  // Path of `nom` inside the directory, as the library's functions take it.
  std::string operator/(std::string_view nom) const { return (chemin_ / nom).string(); }

 private:
  std::filesystem::path chemin_;
};

inline void ecrit_octets(const std::string& chemin, std::string_view octets) {
  std::ofstream sortie(chemin, std::ios::binary | std::ios::trunc);
  sortie.write(octets.data(), static_cast<std::streamsize>(octets.size()));
  if (!sortie) throw std::runtime_error("cannot write " + chemin);
}

inline std::string lit_octets(const std::string& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  if (!entree) throw std::runtime_error("cannot read " + chemin);
  return std::string(std::istreambuf_iterator<char>(entree), std::istreambuf_iterator<char>());
}

// "61620d0a" -> "ab\r\n".
inline std::string octets_hex(std::string_view hex) {
  auto chiffre = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  if (hex.size() % 2 != 0) throw std::invalid_argument("odd hex length");
  std::string octets;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    octets.push_back(static_cast<char>(chiffre(hex[i]) * 16 + chiffre(hex[i + 1])));
  }
  return octets;
}

// Name usable in a GoogleTest parameter name: letters, digits and '_' only.
inline std::string nom_de_cas(std::string_view nom) {
  std::string resultat;
  for (const char c : nom) {
    const bool garde = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    resultat.push_back(garde ? c : '_');
  }
  return resultat;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_PLATEFORME_OUTILS_TEST_H_
