// Tariff zones: the sub-sequence is cut along the day intervals of
// transint.tab (days counted from the first day of the sequence, day 1), each
// slice weighted by four coefficients of reffghad.tab, and the weighting
// product placed among the thresholds of transint.tab.
//
// The arithmetic is IEEE double, each coefficient formed by a multiplication
// by 0.0001 and the factors multiplied in a fixed order: a product close to a
// threshold falls on the side that this exact arithmetic gives.
#ifndef KORVANE_GROUPAGE_ZONES_H_
#define KORVANE_GROUPAGE_ZONES_H_

#include <optional>

#include "groupage/resultat.h"
#include "groupage/tables.h"
#include "groupage/trace.h"
#include "rpss/dates.h"

namespace korvane {

// Slices that a result keeps: one fewer than its capacity, so that every count
// fits the one character the output lines give it.
inline constexpr int NB_MAX_TRANCHES = NB_MAX_ZONES - 1;
inline constexpr int NB_JOURS_MAX = 999;
inline constexpr int ZONE_SANS_SEUIL = 0;

// Fills `nb_zones` and the first `nb_zones` entries of `zones` for the record
// whose decoded dates are `dates`. `trace`, when given, is told each slice
// with its product and threshold.
void calcule_zones(TablesGroupage& tables, const DatesRpss& dates, std::int32_t* nb_zones,
                   ZoneTarifaire* zones, int code_mpp, int code_mpa, int code_ik,
                   TraceGroupage* trace = nullptr);

// ((c_pond x c_ik) x c_mpa) x c_mpp, each coefficient read from reffghad.tab;
// c_mpa is 1.0 when `code_mpa` is -1. Empty when a coefficient cannot be read
// (record number 0 or negative, or beyond the end of the file).
std::optional<double> produit_ponderation(TablesGroupage& tables, int indice_ponderation,
                                          int code_mpp, int code_mpa, int code_ik,
                                          TraceGroupage* trace = nullptr);

// Zone whose thresholds hold product x 100 (lower included, upper excluded),
// or 0.
int cherche_zone(TablesGroupage& tables, double produit, TraceGroupage* trace = nullptr);

}  // namespace korvane

#endif  // KORVANE_GROUPAGE_ZONES_H_
