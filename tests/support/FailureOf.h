// The failure code an operation raises (the enabler throws its codes as ETarnCode), or 0 when it returns normally.
#pragma once

#include "MacTypes.h"

namespace tarn_test {

template <class Operation>
ETarnCode failureOf(Operation operation) {
    try {
        operation();
    } catch (ETarnCode code) {
        return code;
    }
    return 0;
}

}  // namespace tarn_test
