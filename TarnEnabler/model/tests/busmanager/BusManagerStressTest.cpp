// The bus storm (BusManagerStorm.h) on a few seeds; bench/busmanager runs it on many. Seeds 2 and 8 leave a
// device transmitting with no connection after its only listener left, unless that output is stopped. Seed 7
// has a disconnection start the computer's output again after a reset left it without channels, unless a start
// that fails leaves its direction stopped.
#include "BusManagerStorm.h"

namespace tarn_test::storm {
namespace {

INSTANTIATE_TEST_SUITE_P(Seeds, BusManagerStress, ::testing::Values(1u, 2u, 7u, 8u, 2024u, 77777u),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test::storm
