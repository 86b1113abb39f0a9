// The trace seam: an observer that the record loop hands down, with the rest of
// the state, to the code that controls, groups and writes a record, so that a
// reader can be shown how that record was handled (the explainer of the
// genere_rapss command). Each layer declares the hooks of its own steps, and
// the observer of a layer derives from the one of the layer below: the
// controls here, the grouping in groupage/trace.h, the RAPSS line and the
// comparison in rapss/trace.h, the record loop in lot/trace.h, where
// `TraceLot` is also the one observer of a whole run.
//
// The observer is a pointer, null for a record that nobody follows: a hook
// then costs at most one test of that pointer. Hooks report what the code
// computed, when it computed it; nothing in the library reads anything back
// from them, so an observer cannot change a result. Every hook does nothing
// unless overridden.
#ifndef KORVANE_RPSS_TRACE_H_
#define KORVANE_RPSS_TRACE_H_

#include <string_view>

namespace korvane {

class TraceControles {
 public:
  virtual ~TraceControles() = default;

  // One control of the record and its verdict: 0 when the record passes it,
  // else the code it raises. `nom` names the control as the code does (the
  // control's function, or the field that it tests).
  virtual void controle(std::string_view /*nom*/, int /*code*/) {}

  // A control that is not made because a date that it reads did not pass its
  // own control.
  virtual void controle_non_fait(std::string_view /*nom*/) {}

  // A control of the order of two dates: `code` (0 when passed) is raised when
  // `premiere` is after `seconde`. Not made (`fait` false) when one of the
  // two did not pass its own control.
  virtual void ordre_dates(std::string_view /*premiere*/, std::string_view /*seconde*/,
                           int /*code*/, bool /*fait*/) {}
};

}  // namespace korvane

#endif  // KORVANE_RPSS_TRACE_H_
