#pragma once
// A LAS 2.0 file of a common triple-combo run (gamma ray, SP, caliper and bit size;
// deep, medium, shallow and micro resistivities; neutron, density, density correction,
// photoelectric factor and sonic) plus a few curves no family knows, for tests of the
// import layout.
#include <string>

namespace sq::fixtures {

// The file's text: 201 depths from 1000 to 1020 m.
std::string TripleComboLasText();

}  // namespace sq::fixtures
