// The bus storm (BusManagerStorm.h) on a few seeds; bench/busmanager runs it on many. Seeds 2 and 8 leave a
// device transmitting with no connection after its only listener left, unless that output is stopped.
#include "BusManagerStorm.h"

namespace tarn_test::storm {
namespace {

INSTANTIATE_TEST_SUITE_P(Seeds, BusManagerStress, ::testing::Values(1u, 2u, 8u, 2024u, 77777u),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test::storm
