// Test helper: the temporary directories of a test program. Each run of a
// program makes one directory of its own under the system's temporary
// directory (TMPDIR on POSIX), so that runs side by side never share a file,
// and removes it with everything in it when the program ends.
#ifndef KORVANE_TESTS_REPERTOIRE_TEMPORAIRE_H_
#define KORVANE_TESTS_REPERTOIRE_TEMPORAIRE_H_

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace korvane::test {

// The run's directory: made on first use, removed when the program ends.
class RepertoireDuLancement {
 public:
  RepertoireDuLancement() {
    std::random_device alea;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int essai = 0; essai < 100; ++essai) {
      const std::filesystem::path candidat = base / ("korvane-" + std::to_string(alea()));
      std::error_code ec;
      if (std::filesystem::create_directory(candidat, ec)) {
        chemin_ = candidat;
        return;
      }
    }
    throw std::runtime_error("cannot make a temporary directory under " + base.string());
  }
  ~RepertoireDuLancement() {
    std::error_code ignore;
    std::filesystem::remove_all(chemin_, ignore);
  }
  RepertoireDuLancement(const RepertoireDuLancement&) = delete;
  RepertoireDuLancement& operator=(const RepertoireDuLancement&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }

 private:
  std::filesystem::path chemin_;
};

inline const std::filesystem::path& repertoire_du_lancement() {
  static const RepertoireDuLancement repertoire;
  return repertoire.chemin();
}

// An empty directory named after the running test, inside the run's
// directory.
inline std::filesystem::path repertoire_du_test_courant() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::filesystem::path dir =
      repertoire_du_lancement() / (std::string(info->test_suite_name()) + "." + info->name());
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace korvane::test

#endif  // KORVANE_TESTS_REPERTOIRE_TEMPORAIRE_H_
