// The design the upload benchmarks send: every field set, to values of the
// lengths real designs have, with `jewels` jewels (0..60).
#pragma once

#include <memory>

#include "wire/design_form.h"

namespace brastel {

inline saveItemInfo uploadBenchDesign(int jewels) {
    saveItemInfo design;
    int n = 0;
    for (const RecordField& f : recordFields()) design.*f.member = 10000 + (n++ % 50) * 100;
    auto array = std::make_shared<JewelArray>();
    for (int j = 0; j < jewels; ++j) {
        int k = 0;
        for (const JewelField& f : jewelFields()) (*array)[size_t(j)].*f.member = 100000 + j * 20 + k++;
    }
    design.jitemCnt = jewels;
    design.structJewelArr = array;
    return design;
}

} // namespace brastel
