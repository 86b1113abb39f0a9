// The small reference tables of the grouping tests.
#ifndef KORVANE_TESTS_GROUPAGE_TABLES_COMMUNES_H_
#define KORVANE_TESTS_GROUPAGE_TABLES_COMMUNES_H_

#include <string_view>

namespace korvane::test {

// Holds five small reference tables as text, which tests pass to construit_table to get the table
// files the grouping code opens. A first line names the table, then come its sections or records,
// keys on the left of the arrow and result on the right: "5 1 4 -> 0514" makes a search for 5, 1,
// 4 give 514.
inline constexpr std::string_view SOURCE_TRANSSTD = R"(table transstd
section 1 mpp
01 -> 1
02 -> 2
05 -> 5
section 2 mpa
01 -> 1
02 -> 2
03 -> 3
section 3 ik
010 -> 1
020 -> 2
030 -> 3
040 -> 4
050 -> 5
100 -> 10
section 4 complementaires
01 -> 1
02 -> 2
05 -> 5
)";

// Pair (5,1) lists IK 1, 3, 4, 5; pair (5,2) lists 1 and 3; pair (5,3) lists 5.
inline constexpr std::string_view SOURCE_HADGHPEC = R"(table hadghpec
version "07"
1 1 1 -> 0011
2 1 4 -> 0214
5 1 1 -> 0501
5 1 3 -> 0503
5 1 4 -> 0514
5 1 5 -> 0505
5 2 1 -> 0521
5 2 3 -> 0523
5 3 5 -> 0535
)";

// Days 1 to 30, then from day 31 on.
inline constexpr std::string_view SOURCE_TRANSINT = R"(table transint
section 1 intervalles
1 31 -> 1
31 100000 -> 2
section 2 seuils
0 1.00 -> 1
1.00 1.21 -> 2
1.21 1.50 -> 3
1.50 600 -> 4
)";

// Section 5 has no records, but its descriptor counts: the opening keeps the fifth record length
// in long_enreg_reffghad.
inline constexpr std::string_view SOURCE_REFFGHAD = R"(table reffghad
section 1 mpp
1 -> 1.0
2 -> 1.0
3 -> 1.0
4 -> 1.0
5 -> 1.0
section 2 mpa
1 -> 1.0
2 -> 1.1
3 -> 1.0
section 3 ik
1 -> 1.0
2 -> 1.0
3 -> 1.1
4 -> 1.0
5 -> 0.5
section 4 ponderation
1 -> 0.9
2 -> 1.1
section 5 reserve
)";

inline constexpr std::string_view SOURCE_DIAGCTRL = R"(table diagctrl
C50: 0 1 2 +
C78: 0
Z51: 1
)";

}  // namespace korvane::test

#endif  // KORVANE_TESTS_GROUPAGE_TABLES_COMMUNES_H_
