#include "testing/TripleComboLas.h"

#include <cmath>
#include <cstdio>

namespace sq::fixtures {

std::string TripleComboLasText() {
    std::string s =
        "~VERSION INFORMATION\n"
        " VERS.   2.0 : CWLS LOG ASCII STANDARD - VERSION 2.0\n"
        " WRAP.   NO  : ONE LINE PER DEPTH STEP\n"
        "~WELL INFORMATION\n"
        " STRT.M  1000.0 : START DEPTH\n"
        " STOP.M  1020.0 : STOP DEPTH\n"
        " STEP.M  0.1    : STEP\n"
        " NULL.   -999.25 : NULL VALUE\n"
        " WELL.   TRIPLE COMBO 1 : WELL\n"
        "~CURVE INFORMATION\n"
        " DEPT.M     : DEPTH\n"
        " GR  .GAPI  : GAMMA RAY\n"
        " SP  .MV    : SPONTANEOUS POTENTIAL\n"
        " CALI.IN    : CALIPER\n"
        " BS  .IN    : BIT SIZE\n"
        " ILD .OHMM  : DEEP INDUCTION\n"
        " ILM .OHMM  : MEDIUM INDUCTION\n"
        " SFLU.OHMM  : SPHERICALLY FOCUSED\n"
        " MSFL.OHMM  : MICRO SPHERICALLY FOCUSED\n"
        " NPHI.V/V   : NEUTRON POROSITY\n"
        " RHOB.G/CC  : BULK DENSITY\n"
        " DRHO.G/CC  : DENSITY CORRECTION\n"
        " PEF .B/E   : PHOTOELECTRIC FACTOR\n"
        " DT  .US/F  : SONIC TRANSIT TIME\n"
        " TENS.LBF   : CABLE TENSION\n"
        " TEMP.DEGF  : TEMPERATURE\n"
        " CS  .FT/HR : CABLE SPEED\n"
        " HTEN.LBF   : HEAD TENSION\n"
        "~A\n";
    for (int i = 0; i <= 200; ++i) {
        const double d = 1000.0 + 0.1 * i;
        const double w = std::sin(i * 0.07);  // a shale-sand alternation
        char line[400];
        std::snprintf(line, sizeof line,
                      "%.1f %.2f %.2f %.3f %.3f %.3f %.3f %.3f %.3f %.4f %.4f %.4f %.3f %.2f %.1f %.2f %.1f %.1f\n", d,
                      70 + 45 * w, -30 + 18 * w, 9.0 + 0.4 * w, 8.5, 20 * std::exp(-1.5 * w), 15 * std::exp(-1.2 * w),
                      8 * std::exp(-w), 3 * std::exp(-0.8 * w), 0.2 + 0.12 * w, 2.45 - 0.15 * w, 0.01 * w, 3 + 1.2 * w,
                      80 + 15 * w, 3500 + 0.5 * i, 150 + 0.01 * i, 1800.0, 400 + 0.1 * i);
        s += line;
    }
    return s;
}

}  // namespace sq::fixtures
