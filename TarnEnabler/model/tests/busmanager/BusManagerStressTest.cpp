// The bus storm (BusManagerStorm.h) on a few seeds; bench/busmanager runs it on many. Seeds 2 and 8 leave a
// device transmitting with no connection after its only listener left, unless that output is stopped. Seed 7
// has a disconnection start the computer's output again after a reset left it without channels, unless a start
// that fails leaves its direction stopped. Seeds 10, 46 and 53 have the other client take all channels but two, so
// the computer's output cannot take its channel back and stops; a later start of the computer's input (a clock
// connection, a disconnection) would run the output streams on their lost channels too, unless an input start
// waits until the output holds its channels again.
#include "BusManagerStorm.h"

namespace tarn_test::storm {
namespace {

INSTANTIATE_TEST_SUITE_P(Seeds, BusManagerStress, ::testing::Values(1u, 2u, 7u, 8u, 10u, 46u, 53u, 2024u, 77777u),
                         ::testing::PrintToStringParamName());

}  // namespace
}  // namespace tarn_test::storm
