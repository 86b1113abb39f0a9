// The compile-time conversion of UTF-8 literals to Windows-1252. The byte
// escapes below are the expected bytes, written out on purpose.
#include "plateforme/cp1252.h"

#include <gtest/gtest.h>

#include <string_view>

namespace korvane {
namespace {

using namespace std::string_view_literals;

TEST(Cp1252, GivesTheBytesOfTheRunFiles) {
  // ASCII unchanged, Latin-1 letters as their code points, the 0x80-0x9F
  // block from its own table, and no terminator in the length.
  EXPECT_EQ("RPSS de longueur nulle"_cp1252, "RPSS de longueur nulle"sv);
  EXPECT_EQ("Erreur d'écriture dans le fichier "_cp1252,
            "Erreur d'\xE9"
            "criture dans le fichier "sv);
  EXPECT_EQ("        Enregistrement N° "_cp1252, "        Enregistrement N\xB0 "sv);
  EXPECT_EQ("à è ê ç ù î ô É À « »"_cp1252,
            "\xE0 \xE8 \xEA \xE7 \xF9 \xEE \xF4 \xC9 \xC0 \xAB \xBB"sv);
  EXPECT_EQ("€ ‚ ƒ „ … † ‡ ˆ ‰ Š ‹ Œ Ž ‘ ’ “ ” • – — ˜ ™ š › œ ž Ÿ"_cp1252,
            "\x80 \x82 \x83 \x84 \x85 \x86 \x87 \x88 \x89 \x8A \x8B \x8C \x8E \x91 \x92 \x93 \x94 "
            "\x95 \x96 \x97 \x98 \x99 \x9A \x9B \x9C \x9E \x9F"sv);
  EXPECT_EQ("ÿ\n"_cp1252, "\xFF\n"sv);
  EXPECT_TRUE(""_cp1252.empty());
}

TEST(Cp1252, DecodesEveryByteBackToItsCodePoint) {
  for (int octet = 0; octet < 256; ++octet) {
    const char32_t point = point_cp1252(static_cast<unsigned char>(octet));
    const bool sans_caractere =
        octet == 0x81 || octet == 0x8D || octet == 0x8F || octet == 0x90 || octet == 0x9D;
    if (sans_caractere) {
      EXPECT_EQ(point, 0U) << octet;
    } else if (octet < 0x80 || octet >= 0xA0) {
      EXPECT_EQ(point, static_cast<char32_t>(octet)) << octet;
    } else {
      EXPECT_GT(point, 0xFFU) << octet;
    }
  }
  EXPECT_EQ(point_cp1252(0x80), U'€');
  EXPECT_EQ(point_cp1252(0x9C), U'œ');
}

}  // namespace
}  // namespace korvane
